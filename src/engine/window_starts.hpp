// Where the sampling windows start.
//
// Each window has its own draw, from a 64-bit generator (splitmix64) seeded by the run seed,
// the list position of its sequence and its sample number, so the windows depend on nothing
// else: not on the order in which pairs are measured, the thread count, or the suffix arrays
// built during the run. Every window of a sample is measured against every B.
#ifndef VELMOR_ENGINE_WINDOW_STARTS_HPP
#define VELMOR_ENGINE_WINDOW_STARTS_HPP

#include <cstdint>

// Start of window `sample` of the sequence at list position `sequence`: uniform over
// 0 .. range - 1 (range = n - S, so the window never reaches A's last byte); 0 when range is 0.
std::uint32_t WindowStart(std::uint64_t runSeed, std::uint32_t sequence, std::uint32_t sample,
                          std::uint32_t range);

#endif
