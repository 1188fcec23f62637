#include "models/segment_tally.hpp"

#include <algorithm>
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

namespace {

// Drops every anchor inside the last kept one of its diagonal (its tail: a sample of one
// match), anchors taken in their order; the kept ones stay in that order. The end of the last
// kept anchor of each diagonal is held in a table addressed by the diagonal's key (never 0).
void DropTails(std::vector<Anchor>& anchors) {
    std::size_t slots = 16;
    while (slots < 2 * anchors.size()) slots *= 2;
    struct Slot {
        std::uint64_t key = 0;  // 0: empty
        std::uint64_t reach = 0;
    };
    std::vector<Slot> table(slots);
    std::size_t count = 0;
    for (const Anchor& anchor : anchors) {
        const std::uint64_t key = DiagonalKey(anchor);
        std::size_t at =
            static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 32) & (slots - 1);
        while (table[at].key != 0 && table[at].key != key) at = (at + 1) & (slots - 1);
        Slot& slot = table[at];
        slot.key = key;
        if (slot.reach > anchor.aStart) continue;
        slot.reach = std::uint64_t{anchor.aStart} + anchor.length;
        anchors[count++] = anchor;
    }
    anchors.resize(count);
}

}  // namespace

DirectionTally TallySegments(std::vector<Anchor> anchors, const Text& a,
                             const CLetterIndex& aLetters, const Text strands[2],
                             const PairChance& chance) {
    DirectionTally tally;
    tally.letters = aLetters.Letters(0, a.size);
    tally.blocks.resize((a.size + kBlockLength - 1) / kBlockLength);
    const auto before = [](const Anchor& x, const Anchor& y) {
        return x.aStart != y.aStart ? x.aStart < y.aStart : x.strand < y.strand;
    };
    // Anchors located from samples come in that order already, each start once.
    const bool inOrder =
        std::adjacent_find(anchors.begin(), anchors.end(), [&](const Anchor& x, const Anchor& y) {
            return !before(x, y);
        }) == anchors.end();
    if (!inOrder) std::sort(anchors.begin(), anchors.end(), before);
    DropTails(anchors);
    const std::vector<Unit> units = ChainUnits(anchors, a, strands, chance);
    std::vector<std::uint8_t> keep = WithoutOverlaps(units);
    DropDivergent(units, keep);
    // Aligned letters: the union of the kept units' letters of A (they may overlap a little).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    for (std::size_t u = 0; u < units.size(); ++u)
        if (keep[u]) spans.emplace_back(units[u].aStart, units[u].aEnd);
    std::sort(spans.begin(), spans.end());
    // Counted over each stretch of spans that touch or overlap, most of A in a few stretches.
    std::uint32_t stretchStart = 0, reached = 0;
    for (const auto& [from, to] : spans) {
        if (from > reached) {
            tally.aligned += aLetters.Letters(stretchStart, reached);
            stretchStart = from;
        }
        reached = std::max(reached, to);
    }
    tally.aligned += aLetters.Letters(stretchStart, reached);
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
