// The pivot generators of the suffix sorters.
//
// Pivots come from a small generator per thread, which every sorting task reseeds from
// the bounds of its range before it starts: the pivots, and so the work, of a task are the same
// whichever thread runs it and however many threads there are. The sorted result does not depend
// on the pivots at all.
#ifndef VELMOR_SUFFIX_ARRAY_PIVOT_SOURCE_HPP
#define VELMOR_SUFFIX_ARRAY_PIVOT_SOURCE_HPP

#include <cstdint>

namespace velmor {

namespace pivot_source_detail {
// State of the calling thread's pivot generator (a 64-bit linear congruential generator).
inline thread_local std::uint64_t pivot_state = 1;
}  // namespace pivot_source_detail

// Restarts the calling thread's pivot generator; seeds that differ in any bit give unrelated
// sequences.
inline void seed_pivots(std::uint64_t seed) {
    // The finaliser of splitmix64 spreads seeds that differ little (neighbouring ranges).
    seed += 0x9e3779b97f4a7c15u;
    seed = (seed ^ (seed >> 30)) * 0xbf58476d1ce4e5b9u;
    seed = (seed ^ (seed >> 27)) * 0x94d049bb133111ebu;
    pivot_source_detail::pivot_state = seed ^ (seed >> 31);
}

// The seed of a sorting task over entries [first, last) at a depth, counted from the start of
// the array, so that it does not depend on where the array lies in memory.
inline std::uint64_t task_seed(std::uint64_t first, std::uint64_t last, std::uint64_t depth) {
    return (first * 0x100000001b3u ^ last) * 0x100000001b3u ^ depth;
}

// Next draw of the calling thread's pivot generator, uniform over 32 bits (the high half of the
// state, the well-mixed half of such a generator).
inline std::uint32_t pivot_draw() {
    std::uint64_t& state = pivot_source_detail::pivot_state;
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state >> 32);
}

// Maps a draw uniformly into [0, m) for m below 2^32, without division.
inline std::uint64_t scale_draw(std::uint32_t draw, std::uint64_t m) {
    return (static_cast<std::uint64_t>(draw) * m) >> 32;
}

}  // namespace velmor

#endif
