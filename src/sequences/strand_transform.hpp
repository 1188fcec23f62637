// Byte-level views of a clean text that the strand and DNA-only comparisons search instead of
// the text itself. All work in place on plain byte spans, so that any engine can call them.
//
// The reverse strand of a multi-record text keeps every record where it is: each run free of
// "#" is reversed and complemented on its own, so record boundaries stay put and a match found
// in it is a match on the opposite strand of one record.
#ifndef VELMOR_SEQUENCES_STRAND_TRANSFORM_HPP
#define VELMOR_SEQUENCES_STRAND_TRANSFORM_HPP

#include <cstddef>
#include <cstdint>

// The IUPAC complement of one byte: A<->T, C<->G, R<->Y, K<->M, B<->V, D<->H, U->A; every other
// byte (N, S, W, "#", ...) is its own complement.
unsigned char ComplementOf(unsigned char c);

// Reverse-complements every "#"-free run of text[0..n-1] in place; each "#" stays where it is.
void ReverseComplementRuns(unsigned char* text, std::size_t n);

// Turns text[0..n-1] into its DNA-only view: U becomes T, A, C, G and T stay, every other byte
// becomes "#" (so it ends any match). Returns the number of A, C, G, T and U letters.
std::uint64_t MakeDnaOnly(unsigned char* text, std::size_t n);

// Number of A, C, G, T and U letters in text[0..n-1] (after MakeDnaOnly: the bytes that are
// not "#").
std::uint64_t CountDnaLetters(const unsigned char* text, std::size_t n);

// Turns text[0..n-1] into text[0..2n]: the text, "#" and its reverse-complemented runs, a text
// holding both strands in which no match can run from one strand into the other. text must have
// room for 2n + 1 bytes.
void AppendReverseStrand(unsigned char* text, std::size_t n);

#endif
