// The LCP array of a suffix array, by the Phi method on all threads: the common prefix of each
// suffix with the one just above it is found in text order, where it shrinks by at most one per
// step, and then gathered into suffix array order. Common prefixes stop before the first byte 0,
// so that none runs across the boundary of two joined texts.
#ifndef VELMOR_SUFFIX_ARRAY_LCP_ARRAY_HPP
#define VELMOR_SUFFIX_ARRAY_LCP_ARRAY_HPP

#include <cstdint>
#include <memory>

namespace velmor {

// The two halves of lcp_array, for callers that free the text between them: the permuted LCP
// (entry p: the common prefix of suffix p with the suffix just above it in sa; 0 for the first
// row), n entries owned by the caller; it needs the text, the gather does not.
std::unique_ptr<std::uint32_t[]> permuted_lcp(const unsigned char* text, std::uint32_t n,
                                              const std::int32_t* sa, unsigned threads);
// lcp[i] = plcp[sa[i]] for i in [0, n), lcp[0] = 0; lcp may be sa's own storage.
void gather_lcp(const std::uint32_t* plcp, std::uint32_t n, const std::int32_t* sa,
                std::uint32_t* lcp, unsigned threads);

// Fills lcp[0, n) with lcp[0] = 0 and, for i > 0, the length of the common prefix of the suffixes
// sa[i - 1] and sa[i] of text[0, n), counting no byte 0 and nothing past the end. text and sa
// (the suffix array of text, n entries) are only read; lcp may be sa's own storage, which is then
// overwritten. All arrays belong to the caller. Needs 4n bytes of its own while it runs. Runs on
// `threads` threads (0 or 1: the calling one). n at most 2^31 - 2.
void lcp_array(const unsigned char* text, std::uint32_t n, const std::int32_t* sa,
               std::uint32_t* lcp, unsigned threads);

}  // namespace velmor

#endif
