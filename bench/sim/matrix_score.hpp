// How far a tool's distance matrix is from the true one, or from another tool's: the mean
// relative error over the pairs. A pair that a tool leaves without a number (nan, inf: andi
// prints nan where it finds too little homology) while the truth has one counts as an error of
// 100 % and is counted apart, so that a tool cannot gain by giving up on hard pairs.
#ifndef VELMOR_BENCH_SIM_MATRIX_SCORE_HPP
#define VELMOR_BENCH_SIM_MATRIX_SCORE_HPP

#include <string>

#include "phylip_matrix.hpp"

namespace sim {

struct MatrixError {
    double mean_relative = 0.0;  // fraction, over `cells` pairs
    std::size_t cells = 0;       // pairs scored
    std::size_t failed = 0;      // of them, pairs without a number in the tool (counted as 1)
};

// Over the pairs {a, b} of the truth's names, a != b, whose true distance is a positive number
// (others are left out); `only`: just the pairs with that name (empty: all). The tool's cells
// are found by name, both directions averaged. Throws std::runtime_error when the tool lacks a
// name.
MatrixError RelativeError(const DistanceMatrix& truth, const DistanceMatrix& tool,
                          const std::string& only = "");

// Agreement of two tools: |a - b| / ((a + b) / 2) over the pairs where both have a number;
// `failed` counts the pairs where one of them has none (each adds 1 to the mean).
MatrixError RelativeDifference(const DistanceMatrix& first, const DistanceMatrix& second);

// Pearson's correlation of the two tools' distances over the pairs where both have a number:
// whether they order the pairs alike, whatever their units (1 when they are proportional).
double Correlation(const DistanceMatrix& first, const DistanceMatrix& second);

// The mean over pairs of different names.
double MeanDistance(const DistanceMatrix& matrix);

// The cell of two names, both directions averaged; throws when a name is missing.
double CellOf(const DistanceMatrix& matrix, const std::string& first, const std::string& second);

}  // namespace sim

#endif
