// Substitutions per site of a pair from its segment tallies: the share p of homologous letters
// that differ, its standard error, the aligned fraction, and the Jukes-Cantor correction.
//
// p = mismatches / sites over the counted units. The standard error is the delta-method error
// of that ratio over the bootstrap blocks (so it sees rate variation between regions, which a
// binomial error would not), the binomial one when fewer than two blocks hold sites. A cell
// is estimable when it holds at least kMinUnits units and kMinSites sites: below that the
// homology found is too little to be told from chance. The two directions of a pair see the
// same homologous letters from either side; their counts are pooled for p, and the error is
// the root of the mean of the two directions' variances (pooling would count the same
// letters twice and halve the variance).
#ifndef VELMOR_MODELS_DISTANCE_ESTIMATE_HPP
#define VELMOR_MODELS_DISTANCE_ESTIMATE_HPP

#include <cstdint>

#include "models/segment_tally.hpp"

namespace models {

constexpr std::uint64_t kMinUnits = 1;
constexpr std::uint64_t kMinSites = 256;

struct Estimate {
    double p = 0;               // share of homologous letters that differ; nan when not estimable
    double se = 0;              // its standard error; nan when not estimable
    double fraction = 0;        // share of A's letters counted as homologous to B
    std::uint64_t matches = 0;  // independent maximal matches: the units counted
    bool estimable = false;
};

// The estimate of one direction.
Estimate EstimateOf(const DirectionTally& tally);

// The symmetric estimate of a pair from both directions: p and matches from the pooled counts,
// the error as above, the fraction of ab's A (so the cell (a, b) tells the share of a that b
// holds). Estimable when the pooled counts are.
Estimate SymmetricEstimate(const DirectionTally& ab, const DirectionTally& ba);

// Jukes-Cantor substitutions per site -3/4 ln(1 - 4p/3); nan when p is nan or at or beyond
// saturation (p >= 3/4).
double JukesCantor(double p);

}  // namespace models

#endif
