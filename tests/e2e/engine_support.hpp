// Helpers shared by the engine and sampling end-to-end tests: the console listing of expected
// matrices and a reader for the listings a run printed.
#ifndef VELMOR_TESTS_E2E_ENGINE_SUPPORT_HPP
#define VELMOR_TESTS_E2E_ENGINE_SUPPORT_HPP

#include <sstream>
#include <string>
#include <vector>

#include "match_oracles.hpp"

namespace engine_e2e {

using Matrix = std::vector<std::vector<double>>;

// One listing as the run prints it: cells in default stream format, each followed by a blank.
inline std::string Listing(const Matrix& m) {
    std::ostringstream text;
    for (const auto& row : m) {
        for (double cell : row) text << cell << " ";
        text << "\n";
    }
    return text.str();
}

// Both listings of a run's end: the distances averaged with their transpose, the ACS lengths
// as measured.
inline std::string Listings(Matrix distance, const Matrix& acs) {
    for (std::size_t i = 0; i < distance.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const double mean = (distance[j][i] + distance[i][j]) * 0.5;
            distance[i][j] = distance[j][i] = mean;
        }
    }
    return "Distance matrix:\n================\n" + Listing(distance) +
           "ACS length matrix:\n==================\n" + Listing(acs);
}

// Expected listings for whole-sequence mode over the given clean texts, in the given form of
// comparison; equal names give 0.
inline std::string WholeSequenceListings(const std::vector<std::string>& names,
                                         const std::vector<std::string>& texts, bool noOverlap,
                                         engine_test::Form form = {}) {
    const std::size_t count = texts.size();
    Matrix distance(count, std::vector<double>(count, 0.0));
    Matrix acs = distance;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            if (names[i] == names[j]) continue;
            distance[i][j] =
                engine_test::ReferenceFormDistance(texts[i], texts[j], noOverlap, form);
            acs[i][j] = engine_test::ReferenceFormAcs(texts[i], texts[j], noOverlap, form);
        }
    }
    return Listings(distance, acs);
}

// The cells of the listing under title ("Distance matrix:" or "ACS length matrix:") in out.
inline Matrix ReadListing(const std::string& out, const std::string& title) {
    Matrix m;
    std::istringstream lines(out.substr(out.find(title + "\n")));
    std::string line;
    std::getline(lines, line);  // title
    std::getline(lines, line);  // underline
    while (std::getline(lines, line) && !line.empty() && line.back() == ' ') {
        std::istringstream cells(line);
        m.emplace_back();
        for (double cell; cells >> cell;) m.back().push_back(cell);
    }
    return m;
}

}  // namespace engine_e2e

#endif
