/*
 * Condenses one direction's tally into sums, letter counts and bootstrap replicates, and adds the
 * sums of two directions for a pair.
 */
#include "models/direction_summary.hpp"

#include "models/bootstrap.hpp"

namespace models {

double DirectionSummary::Fraction() const {
    // A text without letters gives 0, not the nan of 0/0.
    if (letters == 0) return 0;
    return static_cast<double>(aligned) / static_cast<double>(letters);
}

DirectionSummary SummaryOf(const DirectionTally& tally, std::uint32_t text,
                           const BootstrapPlan& plan) {
    DirectionSummary summary;
    summary.sums = SumsOf(tally);
    summary.letters = tally.letters;
    summary.aligned = tally.aligned;
    summary.replicates.reserve(plan.replicates);
    // Replicate r lands at index r, its weights fixed by seed, text and r.
    for (std::uint32_t r = 0; r < plan.replicates; ++r)
        summary.replicates.push_back(ReplicateSums(tally, text, plan.seed, r));
    return summary;
}

WeightedSums PairSums(const WeightedSums& ab, const WeightedSums& ba) {
    WeightedSums sums = ab;
    sums += ba;
    return sums;
}

}  // namespace models
