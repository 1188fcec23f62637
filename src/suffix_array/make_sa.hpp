// Entry point of suffix array construction for the rest of Velmor: builds, verifies and stores
// (or hands back) the suffix array of a text held in memory.
//
// The suffix array file is the name passed plus ".array": n little-endian 32-bit signed entries,
// entry k the start of the k-th smallest suffix, no header and no trailer.
#ifndef VELMOR_SUFFIX_ARRAY_MAKE_SA_HPP
#define VELMOR_SUFFIX_ARRAY_MAKE_SA_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "atomic_file/file_stamp.hpp"

namespace velmor {
class ProgressLine;
}

// Longest text a suffix array can be built for: entries are 32-bit signed, and negative values
// are marks while sorting, so texts stay below 2^31 - 1 bytes.
constexpr std::uint32_t longest_text = 2147483646u;

// Builds the suffix array of text[0..n-1] and writes it to name + ".array". Returns 0; every
// failure it detects prints its message and ends the process with status 1.
int make_sa(std::uint32_t n, const unsigned char* text, const char* name);

// The same, with the suffix array left in sa[0..n-1] (supplied by the caller) as well; returns
// the stamp of the file written, so that a reader can tell it from one put there later.
velmor::FileStamp make_sa(std::uint32_t n, const unsigned char* text, const char* name,
                          std::int32_t* sa);

// Sorts the suffixes of text into [sa_begin, sa_end) (as long as the text) without printing;
// returns the message of a failed construction, or an empty text. progress, when given, is
// advanced as the sort goes on.
std::string sort_suffixes(const std::vector<unsigned char>& text, std::int32_t* sa_begin,
                          std::int32_t* sa_end, velmor::ProgressLine* progress = nullptr);

// What make_sa(n, text, name, sa) prints and writes, for an sa that already holds the verified
// suffix array of the text (sorted ahead, while other work ran): nothing is sorted again, and
// no progress line is drawn, so it stands for make_sa only where none would be shown.
velmor::FileStamp store_sorted_sa(std::uint32_t n, const char* name, const std::int32_t* sa);

// Builds the suffix array of text[0..n-1] into out[0..n-1]. Returns 0; failures as above.
int make_sa(std::uint32_t n, const unsigned char* text, std::uint32_t* out);

#endif
