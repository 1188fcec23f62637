/*
 * Measures windows of a row's match lengths, by prefix sums and binary search for totals, by a
 * greedy walk for pieces.
 */
#include "all_pairs/match_measures.hpp"

#include <algorithm>

namespace all_pairs {

CWindowTotals::CWindowTotals(const MatchLengths& lengths)
    : m_lengths(lengths), m_prefix(std::size_t{lengths.size()} + 1, 0) {
    for (std::uint32_t p = 0; p < lengths.size(); ++p) m_prefix[p + 1] = m_prefix[p] + lengths[p];
}

std::uint64_t CWindowTotals::Total(std::uint32_t start, std::uint32_t length) const {
    const std::uint64_t end = std::uint64_t{start} + length;
    // First position of the window whose match reaches past its end.
    std::uint64_t lo = start, hi = end;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        // Reaches never decrease, so this test flips once; a match ending exactly at the end stays
        // uncut.
        if (mid + m_lengths[static_cast<std::uint32_t>(mid)] > end) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    const std::uint64_t cut = end - lo;  // each of these positions counts up to the end: cut..1
    // Lengths 1, 3, 2, 1 with window [0, 3): lo = 1, cut = 2, total 1 + 3 = 4.
    return m_prefix[lo] - m_prefix[start] + cut * (cut + 1) / 2;
}

std::uint64_t WindowPieces(const MatchLengths& lengths, std::uint32_t start, std::uint32_t length) {
    std::uint64_t pieces = 0;
    const std::uint64_t end = std::uint64_t{start} + length;
    for (std::uint64_t p = start; p <= end; ++pieces) {
        // At p == end no length is read, since end may equal lengths.size(); that last empty piece
        // makes an empty window count 1.
        const std::uint64_t k =
            p == end ? 0 : std::min<std::uint64_t>(lengths[static_cast<std::uint32_t>(p)], end - p);
        p += k > 0 ? k : 1;
    }
    return pieces;
}

}  // namespace all_pairs
