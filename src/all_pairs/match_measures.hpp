// What the measurements of a run take from the match lengths of a row against a column: the
// greedy non-overlapping cut and the sums over a window.
#ifndef VELMOR_ALL_PAIRS_MATCH_MEASURES_HPP
#define VELMOR_ALL_PAIRS_MATCH_MEASURES_HPP

#include <cstdint>

#include "all_pairs/columns.hpp"

namespace all_pairs {

// The window [start, start + length) of a row text, as a text of its own: a match at p stops at
// the window's end, so it is min(lengths[p], start + length - p).
// Requires start + length <= lengths.size().

// Sum of the window's match lengths.
std::uint64_t WindowTotal(const MatchLengths& lengths, std::uint32_t start, std::uint32_t length);

// Greedy pieces of the window: from p = start while p <= start + length, one piece of the match
// at p (empty at the window's end), p advancing by its length, or by 1 when it is 0. At least 1.
std::uint64_t WindowPieces(const MatchLengths& lengths, std::uint32_t start, std::uint32_t length);

}  // namespace all_pairs

#endif
