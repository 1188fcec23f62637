// Window length, window drawing and the sums of sampling mode. Windows always lie inside A's
// clean text: the window length is checked against A before any window is drawn.
#include "engine/samples_distance_calculator.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "console/console.hpp"
#include "engine/window_start.hpp"

namespace {

[[noreturn]] void BailOut(const std::string& message) {
    std::cout << "CSamplesDistanceCalculator: " << message << "Bailing out..." << std::endl;
    std::exit(1);
}

}  // namespace

CSamplesDistanceCalculator::CSamplesDistanceCalculator(gengetopt_args_info& options,
                                                       std::uint32_t runSeed)
    : CPWDistanceCalculator(options), m_runSeed(runSeed) {}

CSamplesDistanceCalculator::~CSamplesDistanceCalculator() { ResetSampling(); }

void CSamplesDistanceCalculator::CheckOptions() const {
    if (m_options.portion_given != 0) {
        // Written so that a NaN portion is refused too.
        if (!(m_options.portion_arg >= 0.0f && m_options.portion_arg < 1.0f)) {
            BailOut("Portion must be at least 0 and smaller than 1. ");
        }
    } else if (m_options.sample_size_arg < 0) {
        BailOut("Sample size must not be negative. ");
    }
}

void CSamplesDistanceCalculator::ResetSampling() {
    m_fullLenA = 0;
    m_windowRange = 0;
    m_sumDistance = 0.0;
    m_sumACS = 0.0;
    m_sampleCount = 0;
    m_fullSeqA.reset();
}

std::uint32_t CSamplesDistanceCalculator::WindowLength(const gengetopt_args_info& options,
                                                       std::uint32_t n, const std::string& seqA) {
    if (options.portion_given != 0) {
        // The product is taken in double precision, so it is not rounded before truncation.
        return static_cast<std::uint32_t>(static_cast<double>(n) *
                                          static_cast<double>(options.portion_arg));
    }
    if (static_cast<std::int64_t>(options.sample_size_arg) >= static_cast<std::int64_t>(n)) {
        std::cout << "CSamplesDistanceCalculator: Sample size must be smaller then all "
                     "sequences. greater/equal to: "
                  << seqA << ". Bailing out..." << std::endl;
        std::exit(1);
    }
    return static_cast<std::uint32_t>(options.sample_size_arg);
}

void CSamplesDistanceCalculator::PrepareSampling(const std::string& seqA) {
    m_fullSeqA = std::move(m_seqA);
    m_fullLenA = m_lenA;
    const std::uint32_t windowLength = WindowLength(m_options, m_fullLenA, seqA);
    m_lenA = windowLength;
    m_seqA.reset(new unsigned char[windowLength]);
    m_windowRange = m_fullLenA - windowLength;
}

void CSamplesDistanceCalculator::DrawWindow(std::uint32_t sequence, std::uint32_t sample) {
    if (!IsLoaded()) return;
    // The range is 0 only for an empty A, whose only window is the empty one at 0.
    const std::uint32_t start = velmor::WindowStart(m_runSeed, sequence, sample, m_windowRange);
    if (m_lenA > 0) std::memcpy(m_seqA.get(), m_fullSeqA.get() + start, m_lenA);
}

double CSamplesDistanceCalculator::TakeSample(std::uint32_t sequence, std::uint32_t sample) {
    DrawWindow(sequence, sample);
    if (!IsLoaded()) {
        velmor::console::Log() << "Same files..." << std::endl;
    } else {
        ComputeMatches();
    }
    const double distance = GetDistance();
    m_sumDistance += distance;
    m_sumACS += GetACSLength();
    m_sampleCount += 1;
    return distance;
}

double CSamplesDistanceCalculator::MeanDistance() const {
    return m_sampleCount == 0 ? 0.0 : m_sumDistance / m_sampleCount;
}

double CSamplesDistanceCalculator::MeanACSLength() const {
    return m_sampleCount == 0 ? 0.0 : m_sumACS / m_sampleCount;
}
