// Fast exact matching statistics of texts A against one text B.
//
// The match length at position p of A is the length of the longest prefix of A[p..n-1] that
// holds no "#", stays within A and occurs somewhere in B. Bisecting B's suffix array afresh at
// every position costs O(k^2 log m) for a match of length k; this index, built once per B, brings
// the whole of A down to O((n + m) log m) and mostly to a few nanoseconds per position:
// - the match at p + 1 is at least the match at p minus one, found one position further in B
//   (the suffix-link step), so a new search starts from the rows that share that much with it;
// - one byte per position of B tells when no other suffix shares that much, and then the match
//   length is known without touching the index at all (the usual case on related sequences);
// - otherwise the LCP tree widens the search to the rows sharing that prefix, and the search
//   narrows one character at a time until a single suffix is left, which is compared directly.
//
// Memory per B of m bytes: inverse suffix array 4m, LCP about 1.07m (one byte per row, 8 more
// bytes for each row whose LCP is 255 or more, a tree of 4 bytes per 64 rows), one byte per
// position m: about 6.1 bytes per byte of B, besides the borrowed text and suffix array.
// Matching allocates 2 bytes per position of A, at most 8 MiB, in non-overlapping mode, n
// entries for MatchLengths, and nothing else.
#ifndef VELMOR_REFERENCE_MATCH_INDEX_HPP
#define VELMOR_REFERENCE_MATCH_INDEX_HPP

#include <atomic>
#include <cstdint>
#include <vector>

#include "reference/match_lcp_tree.hpp"

class CMatchIndex {
  public:
    // b[0..m-1] is text B, any byte values; sa[0..m-1] its suffix array (suffixes ordered as
    // unsigned bytes, a proper prefix first). Both are borrowed: they must stay unchanged and
    // outlive the index. m may be 0 (then every match is empty). The construction runs on
    // `threads` threads, 0 meaning every CPU the process may run on.
    CMatchIndex(const unsigned char* b, std::uint32_t m, const std::int32_t* sa,
                unsigned threads = 0);
    CMatchIndex(const CMatchIndex&) = delete;
    CMatchIndex& operator=(const CMatchIndex&) = delete;

    // Match length at every position of a[0..n-1] (n entries), on one thread.
    std::vector<std::uint32_t> MatchLengths(const unsigned char* a, std::uint32_t n) const;

    // Sum of the match lengths over all positions of a[0..n-1]. threads = 0 uses every CPU the
    // process may run on; any count gives the same result. When progress is given, the number
    // of positions done is added to it as the work goes on.
    std::uint64_t OverlappingTotal(const unsigned char* a, std::uint32_t n, unsigned threads = 0,
                                   std::atomic<std::uint64_t>* progress = nullptr) const;

    // Number of pieces of the greedy cut of a[0..n-1]: from p = 0 while p <= n, one piece of the
    // match length k at p (0 at p = n), p advancing by k, or by 1 when k = 0. At least 1.
    // progress as for OverlappingTotal.
    std::uint64_t NonOverlappingPieces(const unsigned char* a, std::uint32_t n,
                                       unsigned threads = 0,
                                       std::atomic<std::uint64_t>* progress = nullptr) const;

    // Bytes held by the index (not counting the borrowed text and suffix array).
    std::uint64_t MemoryBytes() const;

    // For tests: the smallest chunk of positions handed to one thread, how many positions of A
    // non-overlapping mode holds match lengths for at a time, and the smallest stretch of a
    // chunk that runs as a stream of its own. Results never depend on them.
    void SetSplit(std::uint32_t minChunk, std::uint32_t pieceBlock, std::uint32_t minStream);

  private:
    struct Match {
        std::uint32_t length;  // match length
        std::uint32_t where;   // a start in B of that match (any, when length is 0)
    };

    // Calls sink(p, length) for p = begin .. end - 1 in order; the first position starts afresh.
    template <class Sink>
    void Scan(const unsigned char* a, std::uint32_t n, std::uint32_t begin, std::uint32_t end,
              Sink&& sink) const;
    // The match at p, given previous, the match at p - 1 (or any match of A[p - 1..] that
    // cannot be extended by the next character of A at its occurrence in B).
    Match Follow(const unsigned char* a, std::uint32_t n, std::uint32_t p, Match previous) const;
    // The match at p found from scratch.
    Match Fresh(const unsigned char* a, std::uint32_t n, std::uint32_t p) const;
    // Extends a match of depth characters at p whose occurrences are exactly rows lo..hi.
    Match Extend(const unsigned char* a, std::uint32_t n, std::uint32_t p, std::uint32_t lo,
                 std::uint32_t hi, std::uint32_t depth) const;
    // Number of characters from a[p..] and b[q..] that agree, stopping at "#" in A and at
    // either end.
    std::uint32_t Agree(const unsigned char* a, std::uint32_t n, std::uint32_t p,
                        std::uint32_t q) const;

    const unsigned char* m_text;      // text B, borrowed
    std::uint32_t m_len;              // m
    const std::int32_t* m_sa;         // suffix array of B, borrowed
    std::vector<std::int32_t> m_isa;  // inverse suffix array: m_isa[m_sa[r]] = r
    CLcpTree m_lcp;                   // LCP of adjacent rows, with block minima
    // Per position j of B: min(255, the larger LCP of its row with the rows above and below).
    std::vector<std::uint8_t> m_near;
    // Rows m_first[c] .. m_first[c] + m_count[c] - 1 hold the suffixes starting with byte c.
    std::uint32_t m_first[256];
    std::uint32_t m_count[256];
    std::uint32_t m_minChunk;    // see SetSplit
    std::uint32_t m_pieceBlock;  // see SetSplit
    std::uint32_t m_minStream;   // see SetSplit
};

#endif
