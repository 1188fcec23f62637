// What the measurements of a run take from the match lengths of a row against a column: the
// greedy non-overlapping cut and the sums over a window.
#ifndef VELMOR_ALL_PAIRS_MATCH_MEASURES_HPP
#define VELMOR_ALL_PAIRS_MATCH_MEASURES_HPP

#include <cstdint>
#include <vector>

#include "all_pairs/columns.hpp"

namespace all_pairs {

// The window [start, start + length) of a row text, as a text of its own: a match at p stops at
// the window's end, so it is min(lengths[p], start + length - p).
// Requires start + length <= lengths.size().

// Sums of the windows' match lengths, each in O(log n) after one pass over the row. The reach
// p + lengths[p] never decreases along a row (the match at p + 1 holds the match at p but its
// first character), so the positions whose match the window's end cuts are the window's tail
// from the first that reaches past it.
class CWindowTotals {
  public:
    explicit CWindowTotals(const MatchLengths& lengths);
    // Sum of the window's match lengths.
    std::uint64_t Total(std::uint32_t start, std::uint32_t length) const;

  private:
    MatchLengths m_lengths;
    std::vector<std::uint64_t> m_prefix;  // m_prefix[p]: sum of lengths[0..p-1]
};

// Greedy pieces of the window: from p = start while p <= start + length, one piece of the match
// at p (empty at the window's end), p advancing by its length, or by 1 when it is 0. At least 1.
std::uint64_t WindowPieces(const MatchLengths& lengths, std::uint32_t start, std::uint32_t length);

}  // namespace all_pairs

#endif
