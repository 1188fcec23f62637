// The tidy table of a run (velmor dist --format=tsv): one line per ordered pair of different
// genomes, for readers of data frames (R, pandas) that take no square matrix.
#ifndef VELMOR_DRIVER_PAIR_TABLE_HPP
#define VELMOR_DRIVER_PAIR_TABLE_HPP

#include <string>
#include <vector>

#include "driver/matrix.hpp"

// The header line of the table, with its line end.
extern const char* const kPairTableHeader;

// Writes the table to fileName ("-" is standard output): the header, then for every ordered pair
// (i, j), i != j, in row order: labels[i], labels[j], distances[i][j] (symmetrised),
// acsLengths[i][j] and fractions[i][j] (the share of i aligned to j; "nan" when fractions is
// empty), tab-separated. labels holds one entry per row of the matrices. Failures to write throw
// SystemFailure.
void WritePairTable(const std::vector<std::string>& labels, const CMatrix<double>& distances,
                    const CMatrix<double>& acsLengths, const CMatrix<double>& fractions,
                    const char* fileName);

#endif
