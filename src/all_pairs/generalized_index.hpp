// One suffix array over several texts at once, with the longest common prefixes of its
// neighbouring rows, for the all-pairs sweep.
//
// The texts are joined as S = f(T0) 0 f(T1) 0 ..., where f maps "#" to 0 and every other byte
// into 1..255 without collisions, so a common prefix free of 0 is exactly a match: it holds no
// "#" and never runs past the end of either text. Each member column contributes its text, then
// its second text when it has one. The LCP of a row with the row above counts equal bytes up to
// the first 0 (Phi method, cut into stretches of text that are computed in parallel).
//
// Memory: 13 bytes per byte of S at the peak (S, suffix array, Phi and LCP), 12 once built
// (suffix array, LCP, the text each row belongs to).
#ifndef VELMOR_ALL_PAIRS_GENERALIZED_INDEX_HPP
#define VELMOR_ALL_PAIRS_GENERALIZED_INDEX_HPP

#include <cstdint>
#include <vector>

#include "all_pairs/columns.hpp"

namespace all_pairs {

// Text id of a row: member k's text is 2k, its second text 2k + 1. Rows starting with a 0 (a
// "#" or the end of a text) belong to none: nothing matches there.
constexpr std::uint32_t kNoText = ~std::uint32_t{0};

class CGeneralizedIndex {
  public:
    // Indexes the texts of columns[members[0]], columns[members[1]], ... on `threads` threads
    // (at least 1). The joined text must stay within the suffix array's text-length limit.
    CGeneralizedIndex(const std::vector<Column>& columns, const std::vector<std::uint32_t>& members,
                      unsigned threads);

    // Bytes of S for these texts: each text and one 0 after it.
    static std::uint64_t JoinedLength(const std::vector<Column>& columns,
                                      const std::vector<std::uint32_t>& members);
    // Largest number of bytes held while building an index over a joined text of n bytes.
    static std::uint64_t PeakBytes(std::uint64_t n);

    std::uint32_t Size() const { return m_size; }                    // rows n of S
    const std::int32_t* SuffixArray() const { return m_sa.data(); }  // n entries
    const std::uint32_t* Lcp() const { return m_lcp.data(); }  // n + 1 entries, first and last 0
    const std::uint32_t* TextOf() const { return m_text.data(); }  // n entries, or kNoText
    // Start in S of text id t (2 x members entries).
    std::uint32_t TextStart(std::uint32_t t) const { return m_starts[t]; }

  private:
    std::uint32_t m_size = 0;
    std::vector<std::uint32_t> m_starts;  // start of each text id in S; absent texts are empty
    std::vector<std::int32_t> m_sa;
    std::vector<std::uint32_t> m_lcp;
    std::vector<std::uint32_t> m_text;
};

}  // namespace all_pairs

#endif
