/*
 * The DNA-only reduction comes before the doubling, so the reverse strand is built from bytes
 * already reduced.
 */
#include "sequences/searched_text.hpp"

#include "sequences/strand_transform.hpp"

std::uint64_t SearchedLength(std::uint32_t cleanLength, CompareForm form) {
    // Widened before doubling: a length of 3000000000 gives 6000000001, beyond 32 bits.
    return form.bothStrands ? 2 * std::uint64_t{cleanLength} + 1 : cleanLength;
}

void MakeSearchedText(std::vector<unsigned char>& text, CompareForm form) {
    const std::size_t n = text.size();
    if (form.dnaOnly) MakeDnaOnly(text.data(), n);
    if (!form.bothStrands) return;
    text.resize(SearchedLength(static_cast<std::uint32_t>(n), form));
    AppendReverseStrand(text.data(), n);
}
