// What a pair compares, as the options choose it: B's forward strand only or both strands, and
// every letter or only A, C, G, T (U as T). Each choice searches its own text derived from B's
// clean text.
#ifndef VELMOR_SEQUENCES_SEARCHED_TEXT_HPP
#define VELMOR_SEQUENCES_SEARCHED_TEXT_HPP

#include <cstdint>
#include <vector>

struct CompareForm {
    bool bothStrands = false;  // B's reverse strand is searched too
    bool dnaOnly = false;      // only A, C, G, T and U match and count
};

// Length of the searched text of a clean text of the given length.
std::uint64_t SearchedLength(std::uint32_t cleanLength, CompareForm form);

// A clean text turned, in place, into the text searched: its DNA-only view, followed for both
// strands by "#" and its reverse strand. The caller has checked that SearchedLength fits a
// suffix array.
void MakeSearchedText(std::vector<unsigned char>& text, CompareForm form);

#endif
