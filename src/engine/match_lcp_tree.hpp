// The LCP array of one text's suffix array, with a shallow tree of block minima over it.
//
// Matching needs, around one suffix-array row, the widest run of rows that all share at least d
// characters with it. Most such runs are a few rows long and a plain scan of neighbouring LCP
// entries finds them in one cache line; repetitive texts give runs of millions of rows. The tree
// (each level holding the minimum of 64 entries of the level below) lets a scan leave its block
// and skip whole blocks, so a run of any length costs O(64 log_64 m). Extra memory: about 1/16 of
// the LCP array.
#ifndef VELMOR_ENGINE_MATCH_LCP_TREE_HPP
#define VELMOR_ENGINE_MATCH_LCP_TREE_HPP

#include <cstdint>
#include <vector>

class CLcpTree {
  public:
    // text[0..m-1], sa[0..m-1] its suffix array, isa[0..m-1] the inverse (isa[sa[r]] = r).
    // All three are only read during construction.
    CLcpTree(const unsigned char* text, std::uint32_t m, const std::int32_t* sa,
             const std::int32_t* isa);

    // lcp(r): length of the common prefix of the suffixes at rows r - 1 and r; 0 for r = 0.
    std::uint32_t Lcp(std::uint32_t r) const { return m_levels[0][r]; }
    // The LCP array itself, m entries, for fetching ahead.
    const std::uint32_t* Data() const { return m_levels[0].data(); }

    // Smallest row y >= x with Lcp(y) < d, or m when there is none. x <= m.
    std::uint32_t FirstBelow(std::uint32_t x, std::uint32_t d) const;
    // Largest row y <= x with Lcp(y) < d. x < m and d >= 1 (so row 0 always qualifies).
    std::uint32_t LastBelow(std::uint32_t x, std::uint32_t d) const;

    // Bytes held.
    std::uint64_t MemoryBytes() const;

  private:
    static constexpr std::uint32_t kFanout = 64;
    // m_levels[0] is the LCP array; m_levels[k + 1][i] is the minimum of m_levels[k][64 i ..].
    std::vector<std::vector<std::uint32_t>> m_levels;
};

#endif
