// Square distance matrices in PHYLIP format, as Velmor, andi, phylonium, quicktree and PHYLIP
// write them: a line with the count n, then n rows of a label and n numbers. Labels are strict
// (the first 10 characters, padded with blanks) or relaxed (one word of any length); a row may
// go on over several lines, as dnadist breaks them; "nan" and "inf" read as such. A file may
// hold several matrices one after another (bootstrap replicates).
#ifndef VELMOR_BENCH_SIM_PHYLIP_MATRIX_HPP
#define VELMOR_BENCH_SIM_PHYLIP_MATRIX_HPP

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace sim {

struct DistanceMatrix {
    std::vector<std::string> names;
    std::vector<double> cells;  // names.size() squared, row after row

    std::size_t Size() const { return names.size(); }
    double At(std::size_t row, std::size_t column) const { return cells[row * Size() + column]; }
    double& At(std::size_t row, std::size_t column) { return cells[row * Size() + column]; }
    // The index of the name, or -1.
    int IndexOf(const std::string& name) const;
};

// Reads the next matrix of the stream into matrix; false when only blanks are left. Throws
// std::runtime_error on malformed input. Labels are relaxed words: a row whose first word is a
// strict label of 10 characters run into its first number ("abcdefghij0.12") is split there.
bool ReadPhylipMatrix(std::istream& in, DistanceMatrix& matrix);

// Every matrix of the file (at least one, or it throws).
std::vector<DistanceMatrix> ReadPhylipMatrices(const std::string& path);

// Writes the matrix with labels padded to 10 characters and a blank after each (strict PHYLIP
// while every label has at most 10 characters), numbers with 8 significant digits.
void WritePhylipMatrix(std::ostream& out, const DistanceMatrix& matrix);

}  // namespace sim

#endif
