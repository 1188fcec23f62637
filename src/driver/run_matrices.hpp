// What a run's measurement gives: its matrices, unsymmetrised, and the clean texts it matched.
#ifndef VELMOR_DRIVER_RUN_MATRICES_HPP
#define VELMOR_DRIVER_RUN_MATRICES_HPP

#include <cstdint>
#include <vector>

#include "driver/matrix.hpp"

// Both matrices of a run, unsymmetrised, the replicate distance matrices (of every sample in
// sampling mode with --replicates, of every bootstrap replicate with --bootstrap) and with
// --fraction the aligned fractions. A substitution model's distances are the pair's own in both
// cells already (they come from both directions at once).
struct RunMatrices {
    CMatrix<double> distances;   // [i][j]: distance of the ordered pair (i, j)
    CMatrix<double> acsLengths;  // [i][j]: ACS length of the ordered pair (i, j)
    std::vector<CMatrix<double>> replicates;
    CMatrix<double> fractions;  // [i][j]: the share of i aligned to j; empty without --fraction
    // [i]: the clean text of sequence i as the run read it, for a tile to name what its cells
    // were measured on (the file may hold other bytes by the time the cells are done).
    struct MatchedText {
        bool read = false;  // false for a sequence the run never loaded
        std::uint64_t length = 0;
        std::uint64_t checksum = 0;  // XXH64 of its bytes
    };
    std::vector<MatchedText> texts;
};

#endif
