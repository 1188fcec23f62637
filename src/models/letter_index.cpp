#include "models/letter_index.hpp"

#include <algorithm>

namespace models {

std::uint64_t LettersIn(const unsigned char* t, std::uint32_t from, std::uint32_t to) {
    // Counted 255 at a time in bytes, which the compiler turns into wide vector compares.
    std::uint64_t separators = 0;
    for (std::uint32_t at = from; at < to;) {
        const std::uint32_t end = at + std::min<std::uint32_t>(255, to - at);
        std::uint8_t inChunk = 0;
        for (std::uint32_t i = at; i < end; ++i) inChunk += t[i] == kSeparator;
        separators += inChunk;
        at = end;
    }
    return (to - from) - separators;
}

CLetterIndex::CLetterIndex(const Text& text) : m_text(text) {
    m_before.reserve(text.size / kLetterStride + 1);
    std::uint64_t letters = 0;
    for (std::uint64_t at = 0; at <= text.size; at += kLetterStride) {
        m_before.push_back(letters);
        const auto from = static_cast<std::uint32_t>(at);
        const auto to =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(text.size, at + kLetterStride));
        letters += LettersIn(text.data, from, to);
    }
}

std::uint64_t CLetterIndex::Letters(std::uint32_t from, std::uint32_t to) const {
    // The whole strides inside [from, to) from the counts, the letters either side of them one
    // by one.
    const std::uint64_t first = (std::uint64_t{from} + kLetterStride - 1) / kLetterStride;
    const std::uint64_t last = to / kLetterStride;
    if (first >= last) return LettersIn(m_text.data, from, to);
    return LettersIn(m_text.data, from, static_cast<std::uint32_t>(first * kLetterStride)) +
           m_before[last] - m_before[first] +
           LettersIn(m_text.data, static_cast<std::uint32_t>(last * kLetterStride), to);
}

}  // namespace models
