// Bootstrap replicates of a pair's estimate by weighting the blocks of its tallies.
//
// A replicate is the estimate of distance_estimate.hpp over the blocks of both directions with
// Poisson(1) weights: each block of a row text A is drawn independently, its weight a function
// of (seed, list position of A, block, replicate) alone. So a replicate resamples the regions
// of each genome the same way in all of its cells, and gives the same bytes on any thread
// count, tiling or order of work.
#ifndef VELMOR_MODELS_BOOTSTRAP_HPP
#define VELMOR_MODELS_BOOTSTRAP_HPP

#include <cstdint>

#include "models/distance_estimate.hpp"
#include "models/segment_tally.hpp"

namespace models {

// Poisson(1) weight of block `block` of the text at list position `text` in replicate
// `replicate`.
std::uint32_t BlockWeight(std::uint64_t seed, std::uint32_t text, std::uint32_t block,
                          std::uint32_t replicate);

// One direction's blocks weighted for replicate `replicate`, text being A's list position.
WeightedSums ReplicateSums(const DirectionTally& tally, std::uint32_t text, std::uint64_t seed,
                           std::uint32_t replicate);

// One replicate of a pair: p and the Jukes-Cantor distance, nan as the estimate has them.
struct Replicate {
    double p = 0;
    double jc = 0;
};

// The replicate for the pair (a, b), ab being a's tally against b and ba b's against a.
Replicate ReplicateOf(const DirectionTally& ab, std::uint32_t a, const DirectionTally& ba,
                      std::uint32_t b, std::uint64_t seed, std::uint32_t replicate);

}  // namespace models

#endif
