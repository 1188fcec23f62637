// The type of a suffix array entry and the longest text it can index, named once for every part
// of Velmor that builds, stores or reads suffix arrays.
#ifndef VELMOR_SUFFIX_ARRAY_SA_INDEX_HPP
#define VELMOR_SUFFIX_ARRAY_SA_INDEX_HPP

#include <cstdint>

// One entry of a suffix array: the start of a suffix. 32-bit signed, because negative values are
// marks while sorting (and the suffix array file stores entries as such).
using sa_index = std::int32_t;

// Longest text a suffix array can be built for: below 2^31 - 1 bytes, so that every position and
// every mark fits an sa_index.
constexpr std::uint32_t longest_text = 2147483646u;

#endif
