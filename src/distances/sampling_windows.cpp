/*
 * Validates the sampling options and turns them into a window length for one text.
 * CheckSamplingOptions has to run first, as WindowLength relies on its ranges.
 */
#include "distances/sampling_windows.hpp"

#include "console/console.hpp"
#include "failures/run_failure.hpp"

namespace {

[[noreturn]] void BailOut(const std::string& message) {
    throw velmor::UsageFailure(velmor::FailureChannel::kConsole,
                               "CSamplesDistanceCalculator: " + message + "Bailing out...\n");
}

}  // namespace

void CheckSamplingOptions(const SamplingOptions& options) {
    if (options.portionGiven) {
        // Written so that a NaN portion is refused too.
        if (!(options.portion >= 0.0f && options.portion < 1.0f))
            BailOut("Portion must be at least 0 and smaller than 1. ");
    } else if (options.sampleSize < 0) {
        BailOut("Sample size must not be negative. ");
    }
}

std::uint32_t WindowLength(const SamplingOptions& options, std::uint32_t n,
                           const std::string& seqA) {
    // A portion of 0.25 of 1000 bytes gives 250; fractions of a byte are dropped.
    if (options.portionGiven) {
        // The product is taken in double precision, so it is not rounded before truncation.
        return static_cast<std::uint32_t>(static_cast<double>(n) *
                                          static_cast<double>(options.portion));
    }
    // Compared as signed 64-bit values, so that an n above the range of int keeps its size. An
    // empty text is refused even for a sample size of 0.
    if (static_cast<std::int64_t>(options.sampleSize) >= static_cast<std::int64_t>(n))
        BailOut("Sample size must be smaller then all sequences. greater/equal to: " +
                velmor::Printable(seqA) + ". ");
    return static_cast<std::uint32_t>(options.sampleSize);
}
