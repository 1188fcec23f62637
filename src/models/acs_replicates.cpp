/*
 * Sums match lengths and counted positions per block once, so that each replicate only needs to
 * weight the block sums instead of going over the genome again.
 */
#include "models/acs_replicates.hpp"

#include "distances/acs_distance.hpp"
#include "models/bootstrap.hpp"
#include "models/segment_tally.hpp"

namespace models {

AcsBlocks AcsBlocksOf(const all_pairs::MatchLengths& lengths, const Text& a, bool dnaOnly) {
    AcsBlocks blocks;
    // One block more than the full ones: a match may end at a.size itself, which falls in block
    // a.size / kBlockLength.
    const std::size_t count = std::size_t{a.size} / kBlockLength + 1;
    blocks.lengths.assign(count, 0);
    blocks.counted.assign(count, 0);
    for (std::uint32_t p = 0; p < a.size; ++p) {
        const std::uint32_t length = lengths[p];
        const std::size_t k = (std::size_t{p} + length) / kBlockLength;
        blocks.lengths[k] += length;
        // With dnaOnly a separator is not counted, but its match length was still added above.
        blocks.counted[k] += !dnaOnly || a.data[p] != kSeparator;
    }
    return blocks;
}

double AcsReplicate(const AcsBlocks& blocks, std::uint32_t text, std::uint64_t seed,
                    std::uint32_t replicate, std::uint64_t measuredB) {
    // Integer weights and sums: the replicate of weights 1 is the run's distance, bit for bit.
    std::uint64_t total = 0, counted = 0;
    for (std::uint32_t k = 0; k < blocks.lengths.size(); ++k) {
        if (blocks.counted[k] == 0 && blocks.lengths[k] == 0) continue;
        // The weight does not depend on B, so one replicate resamples A alike against every
        // column.
        const std::uint64_t weight = BlockWeight(seed, text, k, replicate);
        total += weight * blocks.lengths[k];
        counted += weight * blocks.counted[k];
    }
    return Distance(AcsLength(counted, total, false), measuredB);
}

}  // namespace models
