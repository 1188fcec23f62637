// Which units of chain_units.hpp form the alignment of A to B: orthologous stretches, each
// letter in one of them at most.
//
// Overlaps: a stretch of A with a paralogue in B (a repeat, a gene family) chains on the
// paralogue's diagonal too, and a repeat copy of B may be held by several stretches of A.
// Orthologues are the closest copies, so chains are taken from the least diverged
// ((mismatches + 1) / (sites + 1), so that a short chain without mismatches is no closer than a
// long one with a few) to the most, and a unit is kept only when neither its letters of A
// nor its letters of B overlap kept ones by more than kOverlapSlack (the few letters by which
// the maximal matches on either side of an indel or a breakpoint overlap) or, for a short
// unit, by more than half of its letters.
//
// Divergent chains: where B lacks the orthologue of a stretch of A (lost, or hidden under N),
// the stretch may still chain on a paralogue elsewhere in B with nothing closer to contest it,
// but it differs far more than orthologues do. Rates vary along a genome, but a stretch evolving
// more than kRateSpread times as fast as the pair's mean is rare (gamma shape 0.5 gives rates above
// 16 to 0.1 % of the substitutions); a chain whose mismatches are that far above the pair's p with
// a binomial tail below exp(-kOutlierEvidence) is left out, and p is taken again without it,
// kOutlierRounds times.
#ifndef VELMOR_MODELS_ALIGNMENT_FILTERS_HPP
#define VELMOR_MODELS_ALIGNMENT_FILTERS_HPP

#include <cstdint>
#include <vector>

#include "models/chain_units.hpp"

namespace models {

constexpr std::uint32_t kOverlapSlack = 64;
constexpr double kRateSpread = 16;
constexpr double kOutlierEvidence = 14;  // about a chance of 1e-6
constexpr int kOutlierRounds = 3;

// Per unit: whether it survives the overlaps (the order is a function of the units alone).
std::vector<std::uint8_t> WithoutOverlaps(const std::vector<Unit>& units);

// Clears keep[u] for the units of chains far more diverged than the rest; units with
// keep[u] == 0 take no part.
void DropDivergent(const std::vector<Unit>& units, std::vector<std::uint8_t>& keep);

}  // namespace models

#endif
