// From match lengths to the ACS length and the distance of an ordered pair (A, B).
#ifndef VELMOR_DISTANCES_ACS_DISTANCE_HPP
#define VELMOR_DISTANCES_ACS_DISTANCE_HPP

#include <cstdint>

#include "sequences/searched_text.hpp"

// L(A, B) from the n positions of A that count and the total: the mean match length (the sum of
// the match lengths over n), or without overlap the mean piece length (n over the pieces).
// 0.0 when n is 0.
double AcsLength(std::uint64_t n, std::uint64_t total, bool noOverlap);

// D(A, B) = log2(m) / L, m the length of B that counts; 0.0 when L is 0 or B is empty.
double Distance(double acs, std::uint64_t m);

// The pieces of a greedy cut of a text or window of length bytes, letters of them compared, that
// count in the form: all of them, or with --dna-only those that start at a letter. The cut of a
// DNA-only view visits every "#" as an empty piece (no match covers one) and ends with the empty
// piece at the end; neither starts at a letter.
std::uint64_t CountedPieces(std::uint64_t pieces, std::uint64_t length, std::uint64_t letters,
                            CompareForm form);

#endif
