// What a pair compares, as the options choose it: B's forward strand only or both strands, and
// every letter or only A, C, G, T (U as T). Each choice searches its own text derived from B's
// clean text, whose suffix array file has a name of its own beside the clean file, so that no
// run ever reads a suffix array built for another choice.
#ifndef VELMOR_ENGINE_COMPARE_FORM_HPP
#define VELMOR_ENGINE_COMPARE_FORM_HPP

#include <cstdint>
#include <memory>
#include <string>

#include "cmdline/cmdline.h"

struct CompareForm {
    bool bothStrands = false;  // B's reverse strand is searched too
    bool dnaOnly = false;      // only A, C, G, T and U match and count
};

CompareForm CompareFormOf(const gengetopt_args_info& options);

// The name that make_sa is given (it adds ".array") for the searched text of the clean file:
// the clean file's name itself for the plain form, so that file keeps its name; ".dna" and
// ".both" added for the others.
std::string SearchedArrayBase(const std::string& cleanFile, CompareForm form);

// Length of the searched text of a clean text of the given length.
std::uint64_t SearchedLength(std::uint32_t cleanLength, CompareForm form);

// B's clean text turned into the text searched (its DNA-only view, with its reverse strand
// after a "#" for both strands); length is the clean length on entry and the searched one on
// return. The caller has checked that SearchedLength fits a suffix array.
std::unique_ptr<unsigned char[]> SearchedText(std::unique_ptr<unsigned char[]> clean,
                                              std::uint32_t& length, CompareForm form);

// The pieces of a greedy cut of a text or window of length bytes, letters of them compared, that
// count in the form: all of them, or with --dna-only those that start at a letter. The cut of
// a DNA-only view visits every "#" as an empty piece (no match covers one) and ends with the
// empty piece at the end; neither starts at a letter.
std::uint64_t CountedPieces(std::uint64_t pieces, std::uint64_t length, std::uint64_t letters,
                            CompareForm form);

#endif
