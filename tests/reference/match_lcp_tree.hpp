// The LCP array of one text's suffix array, one byte per row, with a shallow tree of block
// minima over it.
//
// Matching needs, around one suffix-array row, the widest run of rows that all share at least d
// characters with it. Most such runs are a few rows long and a plain scan of neighbouring LCP
// entries finds them in one cache line; repetitive texts give runs of millions of rows. The tree
// (each level holding the minimum of 64 entries of the level below) lets a scan leave its block
// and skip whole blocks, so a run of any length costs O(64 log_64 m).
//
// Values below 255 fit the byte; the rows with longer common prefixes (repeats) keep their exact
// value in a sorted side table, so one byte per row plus 8 per such row. The tree holds exact
// values, 4 bytes per 64 rows. On unrepetitive text that is about 1.07 bytes per row.
#ifndef VELMOR_REFERENCE_MATCH_LCP_TREE_HPP
#define VELMOR_REFERENCE_MATCH_LCP_TREE_HPP

#include <cstdint>
#include <utility>
#include <vector>

class CLcpTree {
  public:
    // text[0..m-1], sa[0..m-1] its suffix array, isa[0..m-1] the inverse (isa[sa[r]] = r).
    // All three are only read during construction, which runs on up to `threads` threads.
    CLcpTree(const unsigned char* text, std::uint32_t m, const std::int32_t* sa,
             const std::int32_t* isa, unsigned threads);

    // lcp(r): length of the common prefix of the suffixes at rows r - 1 and r; 0 for r = 0.
    // r < m.
    std::uint32_t Lcp(std::uint32_t r) const { return m_bytes[r] != kWide ? m_bytes[r] : Wide(r); }
    // lcp(r) > d, mostly without looking at the side table.
    bool Above(std::uint32_t r, std::uint32_t d) const {
        return m_bytes[r] != kWide ? m_bytes[r] > d : d < kWide || Wide(r) > d;
    }
    // The byte entries themselves, m of them, for fetching ahead.
    const std::uint8_t* Bytes() const { return m_bytes.data(); }

    // Smallest row y >= x with Lcp(y) < d, or m when there is none. x <= m.
    std::uint32_t FirstBelow(std::uint32_t x, std::uint32_t d) const;
    // Largest row y <= x with Lcp(y) < d. x < m and d >= 1 (so row 0 always qualifies).
    std::uint32_t LastBelow(std::uint32_t x, std::uint32_t d) const;

    // Bytes held.
    std::uint64_t MemoryBytes() const;

  private:
    static constexpr std::uint32_t kFanout = 64;
    static constexpr std::uint8_t kWide = 255;  // byte entry meaning "see the side table"

    // Exact value of a row whose byte entry is kWide.
    std::uint32_t Wide(std::uint32_t r) const;
    // Whether entry i of level k is below d; level 0 is the byte array, higher levels the tree.
    bool BelowAt(std::size_t k, std::size_t i, std::uint32_t d) const {
        if (k != 0) return m_levels[k][i] < d;
        const std::uint8_t b = m_bytes[i];
        return b != kWide ? b < d : d > kWide && Wide(static_cast<std::uint32_t>(i)) < d;
    }
    std::size_t LevelSize(std::size_t k) const {
        return k == 0 ? m_bytes.size() : m_levels[k].size();
    }

    std::vector<std::uint8_t> m_bytes;  // min(255, lcp(r)) per row
    // (row, lcp) for the rows whose LCP is 255 or more, by row.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_wide;
    // m_levels[k + 1][i] is the minimum of entries 64 i .. 64 i + 63 of level k; m_levels[0] is
    // left empty (level 0 is m_bytes).
    std::vector<std::vector<std::uint32_t>> m_levels;
};

#endif
