#include "distances/acs_distance.hpp"

#include <cmath>

double AcsLength(std::uint64_t n, std::uint64_t total, bool noOverlap) {
    if (n == 0) return 0.0;
    const double positions = static_cast<double>(n);
    const double sum = static_cast<double>(total);
    return noOverlap ? positions / sum : sum / positions;
}

double Distance(double acs, std::uint64_t m) {
    // An empty B (possible only with prepared clean files) has no logarithm; it shares nothing.
    if (acs == 0.0 || m == 0) return 0.0;
    return (std::log10(static_cast<double>(m)) / std::log10(2.0)) / acs;
}

std::uint64_t CountedPieces(std::uint64_t pieces, std::uint64_t length, std::uint64_t letters,
                            CompareForm form) {
    return form.dnaOnly ? pieces - (length - letters) - 1 : pieces;
}
