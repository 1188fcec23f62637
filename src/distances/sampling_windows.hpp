// The windows of sampling mode: their length, and where window s of the sequence at list
// position i starts.
//
// Each start comes from its own 64-bit generator seeded from the run seed, i and s, so a
// window depends on nothing but these three and the window range: not on the order in which
// pairs are measured, the thread count, or which suffix arrays were built on the way. The same
// window of A is measured against every B. Starts are uniform over the whole range, however
// long the text.
#ifndef VELMOR_DISTANCES_SAMPLING_WINDOWS_HPP
#define VELMOR_DISTANCES_SAMPLING_WINDOWS_HPP

#include <cstdint>
#include <string>

// The sampling options: how many windows, and how long they are.
struct SamplingOptions {
    int samples = 0;            // --samples
    bool portionGiven = false;  // --portion fixes the length, whatever --sample-size says
    float portion = 0.0f;       // --portion
    int sampleSize = 0;         // --sample-size
};

// Refuses a --portion outside [0, 1) or a negative --sample-size, whichever fixes the window
// length (UsageFailure, before any file is read).
void CheckSamplingOptions(const SamplingOptions& options);

// Window length for a text A of n bytes named seqA: the portion of n, or the sample size, which
// must be smaller than n (UsageFailure naming seqA otherwise).
std::uint32_t WindowLength(const SamplingOptions& options, std::uint32_t n,
                           const std::string& seqA);

namespace velmor {

// One step of the SplitMix64 generator: a fixed, well-mixed function of its state.
inline std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Start of window sample of the sequence at list position sequence, uniform over
// 0 .. range - 1 (0 when range is 0).
inline std::uint32_t WindowStart(std::uint32_t runSeed, std::uint32_t sequence,
                                 std::uint32_t sample, std::uint32_t range) {
    if (range <= 1) return 0;
    // Seeded in turn from the three values, so that neighbouring (i, s) give unrelated streams.
    std::uint64_t state = runSeed;
    state = SplitMix64(state) ^ sequence;
    state = SplitMix64(state) ^ sample;
    // Draws beyond the largest whole multiple of range are drawn again, so that no start is
    // favoured.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t draw = SplitMix64(state);
    while (draw >= limit) draw = SplitMix64(state);
    return static_cast<std::uint32_t>(draw % range);
}

}  // namespace velmor

#endif
