// Bootstrap replicates of a pair's p by weighting the blocks of its tallies.
//
// A replicate is the pooled ratio sum_k w_k mismatches_k / sum_k w_k sites_k over the blocks of
// both directions, with Poisson(1) weights: each block of a row text A is drawn independently,
// its weight a function of (seed, list position of A, block, replicate) alone. So a replicate
// resamples the regions of each genome the same way in all of its cells, and gives the same
// bytes on any thread count, tiling or order of work.
#ifndef VELMOR_MODELS_BOOTSTRAP_HPP
#define VELMOR_MODELS_BOOTSTRAP_HPP

#include <cstdint>

#include "models/segment_tally.hpp"

namespace models {

// Poisson(1) weight of block `block` of the text at list position `text` in replicate
// `replicate`.
std::uint32_t BlockWeight(std::uint64_t seed, std::uint32_t text, std::uint32_t block,
                          std::uint32_t replicate);

// p of the replicate for the pair (a, b), ab being a's tally against b and ba b's against a;
// nan when the reweighted counts are not estimable (see distance_estimate.hpp).
double ReplicateP(const DirectionTally& ab, std::uint32_t a, const DirectionTally& ba,
                  std::uint32_t b, std::uint64_t seed, std::uint32_t replicate);

}  // namespace models

#endif
