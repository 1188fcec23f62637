// The complement table and the in-place views of a clean text.
#include "sequences/strand_transform.hpp"

#include <algorithm>
#include <array>

#include "sequences/clean_text.hpp"

namespace {

using velmor::kSeparator;

constexpr std::array<unsigned char, 256> ComplementTable() {
    std::array<unsigned char, 256> table{};
    // Starting from the identity leaves every byte outside the pairs, the separator included,
    // unchanged.
    for (unsigned c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
    const char pairs[][2] = {{'A', 'T'}, {'C', 'G'}, {'R', 'Y'},
                             {'K', 'M'}, {'B', 'V'}, {'D', 'H'}};
    for (const auto& pair : pairs) {
        table[static_cast<unsigned char>(pair[0])] = static_cast<unsigned char>(pair[1]);
        table[static_cast<unsigned char>(pair[1])] = static_cast<unsigned char>(pair[0]);
    }
    // RNA's U pairs with A; A's complement stays T, so the reverse strand reads as DNA.
    table['U'] = 'A';
    return table;
}

constexpr std::array<unsigned char, 256> kComplement = ComplementTable();

constexpr std::array<unsigned char, 256> DnaOnlyTable() {
    std::array<unsigned char, 256> table{};
    // Lower-case letters become separators too, so the text must be upper-cased beforehand.
    for (unsigned c = 0; c < 256; ++c) table[c] = kSeparator;
    table['A'] = 'A';
    table['C'] = 'C';
    table['G'] = 'G';
    table['T'] = 'T';
    table['U'] = 'T';
    return table;
}

constexpr std::array<unsigned char, 256> kDnaOnly = DnaOnlyTable();

}  // namespace

unsigned char ComplementOf(unsigned char c) { return kComplement[c]; }

// Walks from run to run, so "ACG#TU" becomes "CGT#AA": ACG reversed is GCA, complemented CGT.
// Adjacent separators are stepped over one by one, and a last run may end at n without one.
void ReverseComplementRuns(unsigned char* text, std::size_t n) {
    std::size_t start = 0;
    while (start < n) {
        if (text[start] == kSeparator) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < n && text[end] != kSeparator) ++end;
        std::reverse(text + start, text + end);
        for (std::size_t i = start; i < end; ++i) text[i] = kComplement[text[i]];
        start = end;
    }
}

std::uint64_t MakeDnaOnly(unsigned char* text, std::size_t n) {
    std::uint64_t letters = 0;
    for (std::size_t i = 0; i < n; ++i) {
        text[i] = kDnaOnly[text[i]];
        // Tested after the mapping, so a U, by now a T, counts as a letter.
        letters += text[i] != kSeparator;
    }
    return letters;
}

std::uint64_t CountDnaLetters(const unsigned char* text, std::size_t n) {
    std::uint64_t letters = 0;
    // Looks each byte up without storing it, so the count is the same before and after
    // MakeDnaOnly.
    for (std::size_t i = 0; i < n; ++i) letters += kDnaOnly[text[i]] != kSeparator;
    return letters;
}

// With n = 3, "ACG" becomes "ACG#CGT". In a text without separators the letter at p has its
// complement at 2n - p, here A at 0 and T at 6. For n = 0 the result is the separator alone.
void AppendReverseStrand(unsigned char* text, std::size_t n) {
    text[n] = kSeparator;
    // Source and target cannot overlap, as the slot at n lies between them.
    std::copy(text, text + n, text + n + 1);
    ReverseComplementRuns(text + n + 1, n);
}
