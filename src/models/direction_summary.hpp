// What a run keeps of one direction of a pair (A measured against B) once its segments are
// tallied: the sums of its blocks for the estimate, those of every bootstrap replicate, and A's
// letters and aligned letters for the aligned fraction. A few numbers a replicate, whatever the
// lengths of the texts, so every cell of a large run can be kept until both directions of each
// pair are done.
#ifndef VELMOR_MODELS_DIRECTION_SUMMARY_HPP
#define VELMOR_MODELS_DIRECTION_SUMMARY_HPP

#include <cstdint>
#include <vector>

#include "models/distance_estimate.hpp"
#include "models/segment_tally.hpp"

namespace models {

// Which replicates a run draws: their number, and the seed of the block weights.
struct BootstrapPlan {
    std::uint64_t seed = 0;
    std::uint32_t replicates = 0;
};

struct DirectionSummary {
    WeightedSums sums;                     // every block of weight 1
    std::vector<WeightedSums> replicates;  // [r]: the blocks weighted for replicate r
    std::uint64_t letters = 0;             // of A
    std::uint64_t aligned = 0;             // of A, in the units kept

    // The share of A's letters aligned to B (0 for a text without letters).
    double Fraction() const;
};

// The summary of A's tally against B, text being A's list position (which keys its block
// weights).
DirectionSummary SummaryOf(const DirectionTally& tally, std::uint32_t text,
                           const BootstrapPlan& plan);

// The symmetric sums of a pair from both directions: added, the same bits in either order.
WeightedSums PairSums(const WeightedSums& ab, const WeightedSums& ba);

}  // namespace models

#endif
