#include "models/bootstrap.hpp"

#include <cmath>

#include "models/distance_estimate.hpp"

namespace models {
namespace {

// SplitMix64's finaliser: every bit of the key moves every bit of the result.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Cumulative Poisson(1) probabilities times 2^64, so the weight is found in integers alone.
std::uint32_t PoissonOne(std::uint64_t draw) {
    static const std::uint64_t* const kBounds = [] {
        static std::uint64_t bounds[20];
        double term = std::exp(-1.0), sum = 0;
        for (int k = 0; k < 20; ++k) {
            sum += term;
            term /= k + 1;
            bounds[k] =
                sum >= 1 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(std::ldexp(sum, 64));
        }
        return bounds;
    }();
    std::uint32_t k = 0;
    while (k < 19 && draw >= kBounds[k]) ++k;
    return k;
}

}  // namespace

std::uint32_t BlockWeight(std::uint64_t seed, std::uint32_t text, std::uint32_t block,
                          std::uint32_t replicate) {
    const std::uint64_t key = Mix(Mix(Mix(seed) ^ text) ^ (std::uint64_t{block} << 32 | replicate));
    return PoissonOne(key);
}

WeightedSums ReplicateSums(const DirectionTally& tally, std::uint32_t text, std::uint64_t seed,
                           std::uint32_t replicate) {
    WeightedSums sums;
    for (std::uint32_t k = 0; k < tally.blocks.size(); ++k) {
        const BlockCounts& block = tally.blocks[k];
        if (block.sites != 0) sums.Add(block, BlockWeight(seed, text, k, replicate));
    }
    return sums;
}

Replicate ReplicateOf(const DirectionTally& ab, std::uint32_t a, const DirectionTally& ba,
                      std::uint32_t b, std::uint64_t seed, std::uint32_t replicate) {
    // Each direction summed on its own, then the two added: the same bits in either order.
    WeightedSums sums = ReplicateSums(ab, a, seed, replicate);
    sums += ReplicateSums(ba, b, seed, replicate);
    return {sums.P(), sums.Jc()};
}

}  // namespace models
