#include "models/chain_units.hpp"

#include <algorithm>

#include "models/gap_checks.hpp"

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

// The anchor that continues anchors[k] on its diagonal, or anchors.size().
std::size_t Successor(const std::vector<Anchor>& anchors, std::size_t k) {
    const Anchor& here = anchors[k];
    const std::int64_t diagonal = DiagonalOf(here);
    const std::uint64_t end = std::uint64_t{here.aStart} + here.length;
    const std::size_t last = std::min(anchors.size(), k + 1 + kChainLookahead);
    for (std::size_t next = k + 1; next < last; ++next) {
        const Anchor& there = anchors[next];
        if (there.strand != here.strand) continue;
        const std::int64_t shift = DiagonalOf(there) - diagonal;
        if (shift == 0 && there.aStart >= end) return next;
        if (shift != 0 && shift >= -kIndelReach && shift <= kIndelReach) break;
    }
    return anchors.size();
}

// Start of the run of letters holding position x of text t (the byte after the last "#").
std::vector<std::uint32_t> RunStarts(const Text& t) {
    std::vector<std::uint32_t> starts{0};
    for (std::uint32_t i = 0; i < t.size; ++i)
        if (t.data[i] == kSeparator) starts.push_back(i + 1);
    return starts;
}

// B's letters [from, to) of a strand in the coordinates of B's text: the second text reverses
// each run of letters in place.
void ToForward(std::uint32_t strand, std::uint64_t from, std::uint64_t to,
               const std::vector<std::uint32_t>& runs, std::uint32_t size, Unit& unit) {
    if (strand == 0) {
        unit.bStart = from;
        unit.bEnd = to;
        return;
    }
    const auto after = std::upper_bound(runs.begin(), runs.end(), from);
    const std::uint64_t runStart = *(after - 1);
    const std::uint64_t runEnd = after == runs.end() ? size : *after - 1;
    unit.bStart = runStart + runEnd - to;
    unit.bEnd = runStart + runEnd - from;
}

}  // namespace

std::vector<Unit> ChainUnits(const std::vector<Anchor>& anchors, const Text& a,
                             const Text strands[2], std::uint32_t floor) {
    std::vector<Unit> units;
    const std::vector<std::uint32_t> reverseRuns = RunStarts(strands[1]);
    // Which anchors continue an earlier one: a chain starts at every other anchor.
    std::vector<std::size_t> successor(anchors.size());
    std::vector<std::uint8_t> continues(anchors.size(), 0);
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        successor[k] = Successor(anchors, k);
        if (successor[k] < anchors.size()) continues[successor[k]] = 1;
    }
    std::uint32_t chain = 0;
    for (std::size_t first = 0; first < anchors.size(); ++first) {
        if (continues[first]) continue;
        bool open = false;  // whether the current chain has a unit yet
        for (std::size_t k = first; k < anchors.size(); k = successor[k]) {
            const Anchor& here = anchors[k];
            const Text& b = strands[here.strand];
            const std::int64_t diagonal = DiagonalOf(here);
            const std::uint64_t end = std::uint64_t{here.aStart} + here.length;
            Unit unit;
            unit.aStart = here.aStart;
            unit.chain = chain;
            unit.strand = here.strand;
            unit.diagonal = diagonal;
            const std::size_t next = successor[k];
            if (next < anchors.size()) {
                const std::uint64_t to = anchors[next].aStart;
                unit.aEnd = static_cast<std::uint32_t>(to);
                unit.sites = here.length;
                for (std::uint64_t x = end; x < to; ++x) {
                    const unsigned char ax = a.data[x];
                    const unsigned char bx = b.data[static_cast<std::int64_t>(x) + diagonal];
                    if (ax == kSeparator || bx == kSeparator) continue;
                    ++unit.sites;
                    unit.mismatches += ax != bx;
                }
                if (OutOfRegister(a, b, end, to, diagonal) ||
                    Unrelated(unit.sites - here.length, unit.mismatches)) {
                    // The chain ends before this gap; the next anchor starts another.
                    if (open) ++chain;
                    open = false;
                    continue;
                }
                unit.counted = true;
            } else {
                unit.aEnd = static_cast<std::uint32_t>(end);
                const bool censored = Censored(here, a, b);
                // An anchor alone and not censored is a chance match.
                if (!open && !censored) continue;
                unit.counted = true;
                unit.sites = here.length > floor ? here.length - floor : 0;
                if (!censored && InRegister(a, b, end + 1, diagonal)) {
                    // The letter that ends the match is a substitution.
                    ++unit.sites;
                    ++unit.mismatches;
                }
            }
            ToForward(here.strand, here.bStart, here.bStart + (unit.aEnd - unit.aStart),
                      reverseRuns, strands[1].size, unit);
            units.push_back(unit);
            open = true;
        }
        if (open) ++chain;
    }
    return units;
}

}  // namespace models
