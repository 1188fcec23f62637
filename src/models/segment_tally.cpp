#include "models/segment_tally.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "models/alignment_filters.hpp"
#include "models/chain_units.hpp"

namespace models {

BlockCounts TotalOf(const DirectionTally& tally) {
    BlockCounts total;
    for (const BlockCounts& block : tally.blocks) {
        total.sites += block.sites;
        total.mismatches += block.mismatches;
        total.units += block.units;
    }
    return total;
}

DirectionTally TallySegments(std::vector<Anchor> anchors, const Text& a, const Text strands[2],
                             const PairChance& chance) {
    DirectionTally tally;
    // Letters of A in [from, to): counted where they are needed, with no table as long as A.
    const auto letters = [&](std::uint32_t from, std::uint32_t to) {
        std::uint64_t count = 0;
        for (std::uint32_t i = from; i < to; ++i) count += a.data[i] != kSeparator;
        return count;
    };
    tally.letters = letters(0, a.size);
    tally.blocks.resize((a.size + kBlockLength - 1) / kBlockLength);
    std::sort(anchors.begin(), anchors.end(), [](const Anchor& x, const Anchor& y) {
        return x.aStart != y.aStart ? x.aStart < y.aStart : x.strand < y.strand;
    });
    // An anchor inside the last kept one of its diagonal is its tail (a sample of one match).
    std::map<std::pair<std::uint32_t, std::int64_t>, std::uint64_t> reach;
    std::size_t kept = 0;
    for (const Anchor& anchor : anchors) {
        const std::int64_t diagonal = std::int64_t{anchor.bStart} - std::int64_t{anchor.aStart};
        std::uint64_t& end = reach[{anchor.strand, diagonal}];
        if (end > anchor.aStart) continue;
        end = std::uint64_t{anchor.aStart} + anchor.length;
        anchors[kept++] = anchor;
    }
    anchors.resize(kept);
    const std::vector<Unit> units = ChainUnits(anchors, a, strands, chance);
    std::vector<std::uint8_t> keep = WithoutOverlaps(units);
    DropDivergent(units, keep);
    // Aligned letters: the union of the kept units' letters of A (they may overlap a little).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    for (std::size_t u = 0; u < units.size(); ++u)
        if (keep[u]) spans.emplace_back(units[u].aStart, units[u].aEnd);
    std::sort(spans.begin(), spans.end());
    std::uint32_t reached = 0;
    for (const auto& [from, to] : spans) {
        const std::uint32_t start = std::max(from, reached);
        if (to > start) tally.aligned += letters(start, to);
        reached = std::max(reached, to);
    }
    for (std::size_t u = 0; u < units.size(); ++u) {
        if (!keep[u]) continue;
        const Unit& unit = units[u];
        BlockCounts& block = tally.blocks[unit.aStart / kBlockLength];
        block.sites += unit.sites;
        block.mismatches += unit.mismatches;
        ++block.units;
    }
    return tally;
}

}  // namespace models
