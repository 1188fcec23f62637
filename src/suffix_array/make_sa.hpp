// Entry point of suffix array construction for the rest of Velmor: builds, verifies and stores
// (or hands back) the suffix array of a text held in memory.
//
// The suffix array file is the name passed plus ".array": n little-endian 32-bit signed entries,
// entry k the start of the k-th smallest suffix, no header and no trailer.
#ifndef VELMOR_SUFFIX_ARRAY_MAKE_SA_HPP
#define VELMOR_SUFFIX_ARRAY_MAKE_SA_HPP

#include <cstdint>

#include "atomic_file/file_stamp.hpp"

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

// Builds the suffix array of text[0..n-1] into out[0..n-1]. Returns 0; failures as above.
int make_sa(std::uint32_t n, const unsigned char* text, std::uint32_t* out);

#endif
