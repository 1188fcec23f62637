// Substitutions per site of a pair from its segment tallies: the share p of homologous letters
// that differ, the Jukes-Cantor distance, their standard errors and the aligned fraction.
//
// p = mismatches / sites over the counted units (raw). The Jukes-Cantor distance is corrected
// block by block, -3/4 ln(1 - 4 p_k / 3) for each block k of sites s_k, and averaged with
// weights s_k: rates vary along a genome, and correcting pooled counts would undercount the
// fast regions (the log is concave); on a genome of one rate it equals the correction of p.
// A block at or beyond saturation (p_k >= 3/4) is left out of the mean. Standard errors are
// the delta-method errors of these ratios over the blocks, so they see rate variation between
// regions, which a binomial error would not; the binomial one stands in when fewer than two
// blocks hold sites.
//
// A cell is estimable when it holds at least kMinUnits units and kMinSites sites: below that
// the homology found is too little to be told from chance. Otherwise p, jc and their errors
// are nan, and so is jc when no block is below saturation.
//
// The two directions of a pair see the same homologous letters from either side: their blocks
// are pooled for p and jc, and each error is the root of the mean of the two directions'
// variances (pooling would count the same letters twice and halve the variance).
#ifndef VELMOR_MODELS_DISTANCE_ESTIMATE_HPP
#define VELMOR_MODELS_DISTANCE_ESTIMATE_HPP

#include <cstdint>

#include "models/segment_tally.hpp"

namespace models {

constexpr std::uint64_t kMinUnits = 1;
constexpr std::uint64_t kMinSites = 256;

struct Estimate {
    double p = 0;               // share of homologous letters that differ
    double se = 0;              // its standard error
    double jc = 0;              // Jukes-Cantor substitutions per site
    double jcSe = 0;            // its standard error
    double fraction = 0;        // share of A's letters aligned to B (DirectionTally::aligned)
    std::uint64_t matches = 0;  // independent maximal matches: the units counted
    bool estimable = false;
};

// The estimate of one direction.
Estimate EstimateOf(const DirectionTally& tally);

// The symmetric estimate of a pair from both directions: p, jc and matches from the pooled
// blocks, the errors as above, the fraction of ab's A (so the cell (a, b) tells the share of a
// that b holds). Estimable when the pooled counts are.
Estimate SymmetricEstimate(const DirectionTally& ab, const DirectionTally& ba);

// Jukes-Cantor substitutions per site -3/4 ln(1 - 4p/3); nan when p is nan or at or beyond
// saturation (p >= 3/4).
double JukesCantor(double p);

// What an estimate needs of a set of weighted blocks (shared with the bootstrap).
struct WeightedSums {
    double sites = 0, mismatches = 0, units = 0;
    double jcSites = 0;     // sites of the blocks below saturation
    double jcWeighted = 0;  // sum of their sites times their Jukes-Cantor distance
    // Adds block with weight w.
    void Add(const BlockCounts& block, double w);
    WeightedSums& operator+=(const WeightedSums& other);
    bool Estimable() const;
    double P() const;   // nan when not estimable
    double Jc() const;  // nan when not estimable or every block is saturated
};

// The sums of a direction's blocks, each of weight 1.
WeightedSums SumsOf(const DirectionTally& tally);

}  // namespace models

#endif
