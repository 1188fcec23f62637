// Relative errors and differences of distance matrices, cell by cell.
#include "matrix_score.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace sim {
namespace {

// Turns the -1 of IndexOf into an exception before the cast, which would make a huge index of it.
std::size_t IndexOrThrow(const DistanceMatrix& matrix, const std::string& name) {
    const int index = matrix.IndexOf(name);
    if (index < 0) throw std::runtime_error("no row named " + name + " in the matrix");
    return static_cast<std::size_t>(index);
}

}  // namespace

// A nan in either direction makes the average nan, so the scores below treat the pair as one
// without a number.
double CellOf(const DistanceMatrix& matrix, const std::string& first, const std::string& second) {
    const std::size_t i = IndexOrThrow(matrix, first);
    const std::size_t j = IndexOrThrow(matrix, second);
    return (matrix.At(i, j) + matrix.At(j, i)) / 2.0;
}

MatrixError RelativeError(const DistanceMatrix& truth, const DistanceMatrix& tool,
                          const std::string& only) {
    // Called for its exception alone: a name the truth lacks would match no pair and give a
    // perfect-looking mean of 0.
    if (!only.empty()) IndexOrThrow(truth, only);
    MatrixError error;
    double sum = 0.0;
    for (std::size_t i = 0; i < truth.Size(); ++i) {
        for (std::size_t j = i + 1; j < truth.Size(); ++j) {
            if (!only.empty() && truth.names[i] != only && truth.names[j] != only) continue;
            const double expected = (truth.At(i, j) + truth.At(j, i)) / 2.0;
            // The truth is the divisor below, so pairs at distance 0 or without a true number are
            // left out of the count too.
            if (!std::isfinite(expected) || expected <= 0.0) continue;
            // Looked up by name, so the two matrices may list their rows in different orders.
            const double measured = CellOf(tool, truth.names[i], truth.names[j]);
            ++error.cells;
            if (std::isfinite(measured)) {
                // With a truth of 0.10, a measured 0.12 adds 0.2; if a second pair reads nan and
                // adds 1, the mean is 0.6 with one failed.
                sum += std::fabs(measured - expected) / expected;
            } else {
                sum += 1.0;
                ++error.failed;
            }
        }
    }
    error.mean_relative = error.cells ? sum / static_cast<double>(error.cells) : 0.0;
    return error;
}

// Neither matrix is the reference, so each difference is divided by the mean of the two values:
// 0.1 against 0.3 gives 0.2 / 0.2 = 1. The names come from first, and second must have them too.
MatrixError RelativeDifference(const DistanceMatrix& first, const DistanceMatrix& second) {
    MatrixError difference;
    double sum = 0.0;
    for (std::size_t i = 0; i < first.Size(); ++i) {
        for (std::size_t j = i + 1; j < first.Size(); ++j) {
            const double a = (first.At(i, j) + first.At(j, i)) / 2.0;
            const double b = CellOf(second, first.names[i], first.names[j]);
            // Counted before the tests, so failed pairs and pairs where both distances are 0 still
            // weigh in the mean.
            ++difference.cells;
            if (!std::isfinite(a) || !std::isfinite(b)) {
                sum += 1.0;
                ++difference.failed;
            } else if (a + b > 0.0) {
                sum += std::fabs(a - b) / ((a + b) / 2.0);
            }
        }
    }
    difference.mean_relative = difference.cells ? sum / static_cast<double>(difference.cells) : 0.0;
    return difference;
}

// Two passes: the means first, then the sums of products around them. Pairs where either side
// lacks a number are dropped, not penalised; if none is left, the means are 0 / 0 and the result
// is nan.
double Correlation(const DistanceMatrix& first, const DistanceMatrix& second) {
    std::vector<std::pair<double, double>> pairs;
    for (std::size_t i = 0; i < first.Size(); ++i) {
        for (std::size_t j = i + 1; j < first.Size(); ++j) {
            const double a = (first.At(i, j) + first.At(j, i)) / 2.0;
            const double b = CellOf(second, first.names[i], first.names[j]);
            if (std::isfinite(a) && std::isfinite(b)) pairs.emplace_back(a, b);
        }
    }
    double mean_a = 0.0;
    double mean_b = 0.0;
    for (const auto& p : pairs) {
        mean_a += p.first;
        mean_b += p.second;
    }
    mean_a /= static_cast<double>(pairs.size());
    mean_b /= static_cast<double>(pairs.size());
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (const auto& p : pairs) {
        ab += (p.first - mean_a) * (p.second - mean_b);
        aa += (p.first - mean_a) * (p.first - mean_a);
        bb += (p.second - mean_b) * (p.second - mean_b);
    }
    return ab / std::sqrt(aa * bb);
}

// Unlike the scores above, this does not filter: one nan cell makes the whole mean nan.
double MeanDistance(const DistanceMatrix& matrix) {
    double sum = 0.0;
    std::size_t cells = 0;
    for (std::size_t i = 0; i < matrix.Size(); ++i) {
        for (std::size_t j = i + 1; j < matrix.Size(); ++j) {
            sum += (matrix.At(i, j) + matrix.At(j, i)) / 2.0;
            ++cells;
        }
    }
    return cells ? sum / static_cast<double>(cells) : 0.0;
}

}  // namespace sim
