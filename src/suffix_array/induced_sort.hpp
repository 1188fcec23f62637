// Suffix arrays by induced sorting (SA-IS), on all threads.
//
// The LMS substrings of the text are ordered by one pair of induce passes, named, and the suffix
// array of the reduced text of their names (built the same way, recursively) orders the LMS
// suffixes; a second pair of induce passes orders every suffix from them. The passes fetch the
// text in parallel a block at a time (see induce_pass.hpp); the scans of the text and the naming
// run in parts on all threads. The result does not depend on the thread count.
//
// Memory beyond the caller's text and array: one bit per position of every level (its LMS
// positions; each reduced text is at most half as long as the one above); three 32-bit counters
// per character of a level's alphabet (256 at the top, the number of distinct LMS substrings
// below), which below the top live in the part of the array that the level above leaves free
// when they fit there; per thread a block buffer of 2^17 entries of 5 bytes at the top (6 or 8
// below), less when few blocks can be placed on all threads; and per-part counts of at most 2^20
// counters. On 48 Mbp of bacterial genomes the peak resident set is 5.4 (one thread) to 5.55
// (15 threads) bytes per text byte, libdivsufsort's 5.04.
#ifndef VELMOR_SUFFIX_ARRAY_INDUCED_SORT_HPP
#define VELMOR_SUFFIX_ARRAY_INDUCED_SORT_HPP

#include <cstdint>

namespace velmor {

// The longest text induced_suffix_array accepts: its positions and their complements must fit
// in 32-bit signed entries.
constexpr std::uint32_t induced_sort_longest_text = 2147483646u;

// Fills sa[0, n) with the suffix array of text[0, n): bytes compared as unsigned values, any byte
// value allowed, no terminator added, a suffix that is a proper prefix of another the smaller.
// Both arrays belong to the caller; text is only read. Runs on `threads` threads (0 or 1: the
// calling one only). Throws std::length_error when n exceeds induced_sort_longest_text, and
// whatever std::bad_alloc or a thread start throws.
void induced_suffix_array(const unsigned char* text, std::uint32_t n, std::int32_t* sa,
                          unsigned threads);

}  // namespace velmor

#endif
