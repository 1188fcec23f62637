/*
 * Reduces the block counts of a direction to weighted sums, reads p and the Jukes-Cantor distance
 * off those sums, then goes over the blocks a second time for the errors, because the residuals
 * need the final ratios. The sums are plain additions, so two directions can be joined before any
 * ratio is taken. Nan stands for a value that cannot be given, and the estimable flag is tested
 * before the variances are worked out.
 */
#include "models/distance_estimate.hpp"

#include <cmath>
#include <limits>

namespace models {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Delta-method variances of p and jc from the spread of the blocks around them.
struct Variances {
    double p = kNan, jc = kNan;
};

// Takes each block as one observation of residual mismatches - p x sites. Two blocks of 400 sites
// with 20 and 60 mismatches at p = 0.1 leave residuals -20 and 20: 800 / 800^2 x 2 / 1 = 0.0025,
// an error of 0.05. For a symmetric estimate p and jc are the pooled ones, not this tally's own.
Variances VariancesOf(const DirectionTally& tally, double p, double jc) {
    double spreadP = 0, spreadJc = 0, sites = 0, jcSites = 0;
    std::uint64_t used = 0, jcUsed = 0;
    for (const BlockCounts& block : tally.blocks) {
        if (block.sites == 0) continue;
        const double s = static_cast<double>(block.sites);
        const double residual = static_cast<double>(block.mismatches) - p * s;
        spreadP += residual * residual;
        sites += s;
        ++used;
        const double blockJc = JukesCantor(block.mismatches / s);
        // A saturated block has already counted towards the spread of p; going on would turn
        // spreadJc into nan.
        if (std::isnan(blockJc)) continue;
        spreadJc += s * s * (blockJc - jc) * (blockJc - jc);
        jcSites += s;
        ++jcUsed;
    }
    Variances v;
    if (used >= 2) {
        // Evaluated from the left, so the whole expression stays in double; used / (used - 1) on
        // its own would be an integer division, 1 for three blocks.
        v.p = spreadP / (sites * sites) * used / (used - 1);
    } else if (sites > 0) {
        v.p = p * (1 - p) / sites;
    }
    if (jcUsed >= 2) {
        v.jc = spreadJc / (jcSites * jcSites) * jcUsed / (jcUsed - 1);
    } else if (jcSites > 0) {
        // One block: the binomial error carried through the correction's slope.
        const double slope = 1 / (1 - 4 * p / 3);
        v.jc = slope * slope * p * (1 - p) / jcSites;
    }
    return v;
}

Estimate FromSums(const WeightedSums& sums, double fraction) {
    Estimate estimate;
    // The sums passed in here have blocks of weight 1, so units is a whole number and the cast
    // drops nothing.
    estimate.matches = static_cast<std::uint64_t>(sums.units);
    estimate.fraction = fraction;
    estimate.estimable = sums.Estimable();
    estimate.p = sums.P();
    estimate.jc = sums.Jc();
    // Stays nan when the caller returns early; the default of 0 would read as an exact estimate.
    estimate.se = estimate.jcSe = kNan;
    return estimate;
}

double Fraction(const DirectionTally& tally) {
    if (tally.letters == 0) return 0;
    return static_cast<double>(tally.aligned) / static_cast<double>(tally.letters);
}

}  // namespace

WeightedSums SumsOf(const DirectionTally& tally) {
    WeightedSums sums;
    for (const BlockCounts& block : tally.blocks) sums.Add(block, 1);
    return sums;
}

// A block without sites adds nothing, not even its units, and would divide by zero below. A
// saturated block, say 320 mismatches in 400 sites, still raises P but leaves Jc as it was, so
// jcSites can be smaller than sites.
void WeightedSums::Add(const BlockCounts& block, double w) {
    if (block.sites == 0 || w == 0) return;
    const double s = static_cast<double>(block.sites);
    sites += w * s;
    mismatches += w * static_cast<double>(block.mismatches);
    units += w * static_cast<double>(block.units);
    const double jc = JukesCantor(block.mismatches / s);
    if (std::isnan(jc)) return;
    jcSites += w * s;
    jcWeighted += w * s * jc;
}

WeightedSums& WeightedSums::operator+=(const WeightedSums& other) {
    sites += other.sites;
    mismatches += other.mismatches;
    units += other.units;
    jcSites += other.jcSites;
    jcWeighted += other.jcWeighted;
    return *this;
}

bool WeightedSums::Estimable() const { return units >= kMinUnits && sites >= kMinSites; }

double WeightedSums::P() const { return Estimable() ? mismatches / sites : kNan; }

double WeightedSums::Jc() const { return Estimable() && jcSites > 0 ? jcWeighted / jcSites : kNan; }

Estimate EstimateOf(const DirectionTally& tally) {
    Estimate estimate = FromSums(SumsOf(tally), Fraction(tally));
    if (!estimate.estimable) return estimate;
    const Variances v = VariancesOf(tally, estimate.p, estimate.jc);
    estimate.se = std::sqrt(v.p);
    estimate.jcSe = std::sqrt(v.jc);
    return estimate;
}

// Swapping ab and ba changes only the fraction.
Estimate SymmetricEstimate(const DirectionTally& ab, const DirectionTally& ba) {
    // Each direction summed on its own, then the two added: the same bits in either order.
    WeightedSums sums = SumsOf(ab);
    sums += SumsOf(ba);
    Estimate estimate = FromSums(sums, Fraction(ab));
    if (!estimate.estimable) return estimate;
    // A direction without sites says nothing of the spread; the other one alone then does.
    double p = 0, jc = 0;
    int directionsP = 0, directionsJc = 0;
    for (const DirectionTally* tally : {&ab, &ba}) {
        const Variances v = VariancesOf(*tally, estimate.p, estimate.jc);
        if (!std::isnan(v.p)) p += v.p, ++directionsP;
        if (!std::isnan(v.jc)) jc += v.jc, ++directionsJc;
    }
    estimate.se = directionsP > 0 ? std::sqrt(p / directionsP) : kNan;
    estimate.jcSe = directionsJc > 0 ? std::sqrt(jc / directionsJc) : kNan;
    return estimate;
}

double JukesCantor(double p) {
    // Written as a negation so that nan, which fails every comparison, is caught too. For p = 0.3
    // the result is -0.75 ln 0.6, about 0.383.
    if (!(p < 0.75)) return kNan;
    return -0.75 * std::log(1 - p * 4 / 3);
}

}  // namespace models
