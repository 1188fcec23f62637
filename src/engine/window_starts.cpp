#include "engine/window_starts.hpp"

namespace {

// One step of splitmix64: advances state and returns a well-mixed 64-bit value.
std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

std::uint32_t WindowStart(std::uint64_t runSeed, std::uint32_t sequence, std::uint32_t sample,
                          std::uint32_t range) {
    if (range == 0) return 0;
    // Each part of the key passes through the mixer, so neighbouring keys give unrelated draws.
    std::uint64_t state = runSeed;
    state = SplitMix(state) ^ sequence;
    state = SplitMix(state) ^ sample;
    // Values at or above the largest multiple of range are drawn again: no start is favoured.
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % range + 1) % range;
    for (;;) {
        const std::uint64_t value = SplitMix(state);
        if (value <= limit) return static_cast<std::uint32_t>(value % range);
    }
}
