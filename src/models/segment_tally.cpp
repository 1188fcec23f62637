#include "models/segment_tally.hpp"

#include <algorithm>

namespace models {
namespace {

std::int64_t DiagonalOf(const Anchor& anchor) {
    return std::int64_t{anchor.bStart} - std::int64_t{anchor.aStart};
}

// Whether the anchor runs into the end of its run of letters on A's side or B's side.
bool Censored(const Anchor& anchor, const Text& a, const Text& b) {
    const std::uint64_t aEnd = std::uint64_t{anchor.aStart} + anchor.length;
    const std::uint64_t bEnd = std::uint64_t{anchor.bStart} + anchor.length;
    return aEnd >= a.size || a.data[aEnd] == kSeparator || bEnd >= b.size ||
           b.data[bEnd] == kSeparator;
}

}  // namespace

BlockCounts TotalOf(const DirectionTally& tally) {
    BlockCounts total;
    for (const BlockCounts& block : tally.blocks) {
        total.sites += block.sites;
        total.mismatches += block.mismatches;
        total.units += block.units;
    }
    return total;
}

DirectionTally TallySegments(std::vector<Anchor> anchors, const Text& a, const Text strands[2]) {
    DirectionTally tally;
    for (std::uint32_t i = 0; i < a.size; ++i) tally.letters += a.data[i] != kSeparator;
    tally.blocks.resize((a.size + kBlockLength - 1) / kBlockLength);
    std::sort(anchors.begin(), anchors.end(), [](const Anchor& x, const Anchor& y) {
        return x.aStart != y.aStart ? x.aStart < y.aStart : x.strand < y.strand;
    });
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        const Anchor& here = anchors[k];
        const Text& b = strands[here.strand];
        const std::uint64_t end = std::uint64_t{here.aStart} + here.length;
        std::size_t next = k + 1;
        const std::size_t last = std::min(anchors.size(), k + 1 + kChainLookahead);
        while (next < last &&
               !(anchors[next].strand == here.strand &&
                 DiagonalOf(anchors[next]) == DiagonalOf(here) && anchors[next].aStart >= end))
            ++next;
        BlockCounts& block = tally.blocks[here.aStart / kBlockLength];
        if (next < last) {
            std::uint64_t sites = here.length, mismatches = 0;
            const std::int64_t diagonal = DiagonalOf(here);
            for (std::uint64_t x = end; x < anchors[next].aStart; ++x) {
                const unsigned char ax = a.data[x];
                const unsigned char bx = b.data[static_cast<std::int64_t>(x) + diagonal];
                if (ax == kSeparator || bx == kSeparator) continue;
                ++sites;
                mismatches += ax != bx;
            }
            block.sites += sites;
            block.mismatches += mismatches;
            ++block.units;
        } else if (Censored(here, a, b)) {
            block.sites += here.length;
            ++block.units;
        }
    }
    return tally;
}

}  // namespace models
