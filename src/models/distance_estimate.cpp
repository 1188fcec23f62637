#include "models/distance_estimate.hpp"

#include <cmath>
#include <limits>

namespace models {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

bool Estimable(const BlockCounts& total) {
    return total.units >= kMinUnits && total.sites >= kMinSites;
}

// Variance of mismatches / sites, from the spread of the blocks around p.
double RatioVariance(const DirectionTally& tally, double p) {
    double spread = 0, sites = 0;
    std::uint64_t used = 0;
    for (const BlockCounts& block : tally.blocks) {
        if (block.sites == 0) continue;
        const double residual = static_cast<double>(block.mismatches) - p * block.sites;
        spread += residual * residual;
        sites += static_cast<double>(block.sites);
        ++used;
    }
    if (sites == 0) return kNan;
    if (used < 2) return p * (1 - p) / sites;
    return spread / (sites * sites) * used / (used - 1);
}

double ShareOf(const BlockCounts& total) {
    return static_cast<double>(total.mismatches) / static_cast<double>(total.sites);
}

double Fraction(const DirectionTally& tally, const BlockCounts& total) {
    return tally.letters == 0
               ? 0
               : static_cast<double>(total.sites) / static_cast<double>(tally.letters);
}

}  // namespace

Estimate EstimateOf(const DirectionTally& tally) {
    const BlockCounts total = TotalOf(tally);
    Estimate estimate;
    estimate.matches = total.units;
    estimate.fraction = Fraction(tally, total);
    estimate.estimable = Estimable(total);
    if (!estimate.estimable) {
        estimate.p = estimate.se = kNan;
        return estimate;
    }
    estimate.p = ShareOf(total);
    estimate.se = std::sqrt(RatioVariance(tally, estimate.p));
    return estimate;
}

Estimate SymmetricEstimate(const DirectionTally& ab, const DirectionTally& ba) {
    const BlockCounts one = TotalOf(ab), other = TotalOf(ba);
    BlockCounts pooled;
    pooled.sites = one.sites + other.sites;
    pooled.mismatches = one.mismatches + other.mismatches;
    pooled.units = one.units + other.units;
    Estimate estimate;
    estimate.matches = pooled.units;
    estimate.fraction = Fraction(ab, one);
    estimate.estimable = Estimable(pooled);
    if (!estimate.estimable) {
        estimate.p = estimate.se = kNan;
        return estimate;
    }
    estimate.p = ShareOf(pooled);
    // A direction without sites says nothing of the spread; the other one alone then does.
    double variance = 0;
    int directions = 0;
    for (const DirectionTally* tally : {&ab, &ba}) {
        const double v = RatioVariance(*tally, estimate.p);
        if (std::isnan(v)) continue;
        variance += v;
        ++directions;
    }
    estimate.se = std::sqrt(variance / directions);
    return estimate;
}

double JukesCantor(double p) {
    if (!(p < 0.75)) return kNan;
    return -0.75 * std::log(1 - p * 4 / 3);
}

}  // namespace models
