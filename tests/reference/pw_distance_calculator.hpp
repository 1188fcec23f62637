// The per-pair reference of the all-pairs engine: one ordered pair of sequences (A, B) ready for
// matching, and the ACS measurement on it, kept for the tests and benchmarks to hold the engine to.
// The program itself never runs it.
//
// Load brings in the clean texts of A and B and B's suffix array (building the suffix array
// file beside B's clean file the first time it is needed). For every position p of A,
// LongestMatch finds the longest prefix of A[p..] free of "#" that occurs in B, by bisection
// over B's suffix array; ComputeMatches sums these (or cuts A greedily into them), and the
// getters turn the result into the ACS length and the distance log2|B| / ACS length.
//
// With --both-strands the text searched is B, "#" and B's reverse strand, so a match is the
// longer of the matches on either strand; |B| stays B's own length. With --dna-only both texts
// are their DNA-only views (every letter but A, C, G, T and U ends a match), and only those
// letters count in the lengths, so unknown bases are neither matches nor mismatches.
#ifndef VELMOR_REFERENCE_PW_DISTANCE_CALCULATOR_HPP
#define VELMOR_REFERENCE_PW_DISTANCE_CALCULATOR_HPP

#include <cstdint>
#include <memory>
#include <string>

#include "cmdline/cmdline.h"
#include "derived_files/run_texts.hpp"
#include "reference/match_index.hpp"
#include "sequences/searched_text.hpp"

class CPWDistanceCalculator {
  public:
    // Keeps a flat copy of options; its strings stay owned by the caller's record.
    explicit CPWDistanceCalculator(gengetopt_args_info& options);
    virtual ~CPWDistanceCalculator();
    CPWDistanceCalculator(const CPWDistanceCalculator&) = delete;
    CPWDistanceCalculator& operator=(const CPWDistanceCalculator&) = delete;

    // Releases the previous pair and loads A (measured) and B (searched). Equal names load
    // nothing. Failures print their message and throw a plain character string.
    void Load(std::string seqA, std::string seqB);
    // True after a Load of two different names.
    bool IsLoaded() const { return m_seqA != nullptr; }

    // Measures every position of A, in the mode of --no-overlap, leaving m_total. Uses the fast
    // index of B, built at the first call after a Load and kept for the windows of A that follow.
    void ComputeMatches();
    // L(A, B): mean match length (overlapping) or mean piece length (non-overlapping).
    double GetACSLength() const;
    // D(A, B) = log2(|B|) / L(A, B); 0.0 when L is 0 or B is empty.
    double GetDistance() const;

  protected:
    // The same measurement by plain bisection, position by position: the reference that the
    // fast index is checked against.
    void ComputeMatchesReference();
    // Match length at m_pos: the longest prefix of A[m_pos..n-1] free of "#" occurring in B.
    std::uint32_t LongestMatch();
    // Narrows [m_lo, m_hi] to an interval holding a suffix of B that starts with the k + 1
    // characters A[m_pos..m_pos+k]; false, the interval unchanged, when there is none.
    // Requires m_pos + k < n.
    bool NarrowInterval(std::uint32_t k);
    // Empties the calculator: lengths and counters zero, all three arrays released.
    void Reset();
    // After m_total is found: the length of A that counts, and with --dna-only the pieces that
    // start at one of its letters.
    void CountMeasured();

    std::unique_ptr<unsigned char[]> m_seqA;    // text A, m_lenA bytes, no terminator
    std::unique_ptr<unsigned char[]> m_seqB;    // text B as searched, m_lenB bytes
    std::unique_ptr<sa_index[]> m_suffixArray;  // SA of text B, m_lenB entries
    std::uint32_t m_lenA = 0;                   // n
    std::uint32_t m_lenB = 0;                   // m: length of text B as searched
    std::uint64_t m_measuredLenA = 0;           // |A| in the ACS length (only letters with -d)
    std::uint64_t m_measuredLenB = 0;           // |B| in log2|B|: clean length or letters
    std::uint32_t m_pos = 0;                    // position of A being measured
    // Sum of match lengths (overlapping) or number of pieces (non-overlapping). 64 bits: the
    // sum over two related genomes of a few Mbp each exceeds 2^32.
    std::uint64_t m_total = 0;
    gengetopt_args_info m_options;         // flat copy; strings not owned
    std::uint32_t m_lo = 0;                // search interval in the SA, inclusive;
    std::uint32_t m_hi = 0;                // empty when m_hi < m_lo or m_hi == -1
    std::unique_ptr<CMatchIndex> m_index;  // fast index of text B; absent until first needed
};

#endif
