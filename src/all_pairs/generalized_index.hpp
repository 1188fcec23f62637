// One suffix array over several texts at once, with the longest common prefixes of its
// neighbouring rows, for the all-pairs sweep.
//
// The texts are joined as S = f(T0) 0 f(T1) 0 ..., where f maps "#" to 1 and keeps every other
// byte when all are "#" or above (clean texts), and otherwise maps "#" to 0 and every other byte
// into 1..255 without collisions; a common prefix free of "#" and 0 is exactly a match: it never
// runs past the end of either text. Each member column contributes its text, then its second text
// when it has one, after a "#" rather than a 0, so that the member's rows lie in the order of its
// own text (member_arrays.hpp). The LCP of a row with the row above counts equal bytes up to the
// first "#" or 0 (Phi method, cut into stretches of text that are computed in parallel).
//
// Memory per byte of S: with the suffix array kept, 12 at the peak (suffix array, PLCP and LCP,
// once S is freed) and 10 once built (suffix array, LCP, 16-bit text ids); without it, 10 at the
// peak and 6 once built (LCP, text ids).
#ifndef VELMOR_ALL_PAIRS_GENERALIZED_INDEX_HPP
#define VELMOR_ALL_PAIRS_GENERALIZED_INDEX_HPP

#include <cstdint>
#include <memory>
#include <vector>

#include "all_pairs/columns.hpp"
#include "all_pairs/member_arrays.hpp"
#include "parallel/work_counter.hpp"
#include "suffix_array/sa_index.hpp"

namespace all_pairs {

// Text id of a row: member k's text is 2k, its second text 2k + 1. Rows starting with a 0 (a
// "#" or the end of a text) belong to none: nothing matches there. The ids take 16 bits when
// an index holds fewer than kShortIdMembers members (every run but of tens of thousands of
// texts), 32 otherwise.
constexpr std::uint32_t kNoText = ~std::uint32_t{0};
constexpr std::uint16_t kNoShortText = static_cast<std::uint16_t>(~std::uint16_t{0});
constexpr std::uint32_t kShortIdMembers = kNoShortText / 2;

class CGeneralizedIndex {
  public:
    // Indexes the texts of columns[members[0]], columns[members[1]], ... on `threads` threads
    // (at least 1). The joined text must stay within the suffix array's text-length limit.
    // Without keepSuffixArray the suffix array is gone once the index is built (the LCP takes
    // its memory): the sums of the match lengths need only the LCP and the text of each row.
    // wideIds: 32-bit text ids whatever the count (for tests).
    // progress, when given, receives IndexUnits(n) units as the index is built. onSorted, when
    // given, is called with the suffix array right after the sort.
    CGeneralizedIndex(const std::vector<Column>& columns, const std::vector<std::uint32_t>& members,
                      unsigned threads, bool keepSuffixArray, bool wideIds = false,
                      velmor::WorkCounter* progress = nullptr, const SortedHook& onSorted = {});

    // Units of progress of building an index over a joined text of n bytes: the sort and the
    // LCP weighed against the sweeps, which count a unit per row and column.
    static std::uint64_t IndexUnits(std::uint64_t n) {
        return n * (kSortUnitsPerByte + kLcpUnitsPerByte);
    }
    static constexpr std::uint64_t kSortUnitsPerByte = 40;
    static constexpr std::uint64_t kLcpUnitsPerByte = 8;

    // Bytes of S for these texts: each text and one 0 after it.
    static std::uint64_t JoinedLength(const std::vector<Column>& columns,
                                      const std::vector<std::uint32_t>& members);
    // Largest number of bytes held while building an index over a joined text of n bytes of
    // that many members, and the bytes held once it is built.
    static std::uint64_t PeakBytes(std::uint64_t n, std::uint32_t members, bool keepSuffixArray,
                                   bool wideIds = false);
    static std::uint64_t HeldBytes(std::uint64_t n, std::uint32_t members, bool keepSuffixArray,
                                   bool wideIds = false);
    // Whether an index of that many members numbers its texts in 16 bits.
    static bool ShortTextIds(std::uint32_t members, bool wideIds = false);

    std::uint32_t Size() const { return m_size; }  // rows n of S
    // n entries; none without keepSuffixArray.
    const sa_index* SuffixArray() const { return m_keptSa ? m_sa.get() : nullptr; }
    const std::uint32_t* Lcp() const { return m_lcp; }  // n + 1 entries, first and last 0
    bool ShortTextIds() const { return m_shortIds; }
    // The text id of each row (n entries, kNoText or kNoShortText for none), in 32 or 16 bits.
    const std::uint32_t* TextOf() const { return m_text.get(); }
    const std::uint16_t* ShortTextOf() const { return m_shortText.get(); }
    // Start in S of text id t (2 x members entries).
    std::uint32_t TextStart(std::uint32_t t) const { return m_starts[t]; }

  private:
    bool m_shortIds;
    std::uint32_t m_size = 0;
    std::vector<std::uint32_t> m_starts;  // start of each text id in S; absent texts are empty
    std::unique_ptr<sa_index[]> m_sa;     // n + 1 entries: the LCP's, when it is not kept
    bool m_keptSa = true;
    std::unique_ptr<std::uint32_t[]> m_ownLcp;  // the LCP beside a kept suffix array
    const std::uint32_t* m_lcp = nullptr;
    std::unique_ptr<std::uint32_t[]> m_text;
    std::unique_ptr<std::uint16_t[]> m_shortText;
};

}  // namespace all_pairs

#endif
