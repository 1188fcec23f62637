// The letters of a text A (bytes that are not "#") in any range, in time independent of its
// length: counts at every kLetterStride-th position, built once per text and read by every pair
// that measures A (its letters and its aligned letters, per pair).
#ifndef VELMOR_MODELS_LETTER_INDEX_HPP
#define VELMOR_MODELS_LETTER_INDEX_HPP

#include <cstdint>
#include <vector>

#include "models/anchors.hpp"

namespace models {

constexpr std::uint32_t kLetterStride = 256;

// Letters of t[from, to), counted byte by byte.
std::uint64_t LettersIn(const unsigned char* t, std::uint32_t from, std::uint32_t to);

class CLetterIndex {
  public:
    CLetterIndex() = default;  // of no text
    explicit CLetterIndex(const Text& text);
    // Letters of the text's [from, to), from <= to <= its size.
    std::uint64_t Letters(std::uint32_t from, std::uint32_t to) const;

  private:
    Text m_text;
    std::vector<std::uint64_t> m_before;  // letters before position k x kLetterStride
};

}  // namespace models

#endif
