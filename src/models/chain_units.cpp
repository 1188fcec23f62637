#include "models/chain_units.hpp"

#include <algorithm>
#include <tuple>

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

// Length of the run of "#" at text position x (0 past the end or at a letter).
std::uint64_t SeparatorsAt(const Text& t, std::uint64_t x) {
    std::uint64_t n = 0;
    while (x + n < t.size && t.data[x + n] == kSeparator) ++n;
    return n;
}

// The anchors in the order of (strand, diagonal, start), to find the next one on a diagonal.
class CDiagonals {
  public:
    explicit CDiagonals(const std::vector<Anchor>& anchors) : m_anchors(anchors) {
        m_order.resize(anchors.size());
        for (std::size_t k = 0; k < anchors.size(); ++k) m_order[k] = k;
        std::sort(m_order.begin(), m_order.end(),
                  [&](std::size_t x, std::size_t y) { return Key(x) < Key(y); });
    }
    // The first anchor after k on its diagonal that starts at or after `from`, or size().
    std::size_t NextOn(std::size_t k, std::uint64_t from) const {
        const auto key = std::make_tuple(m_anchors[k].strand, DiagonalOf(m_anchors[k]), from);
        const auto at = std::lower_bound(
            m_order.begin(), m_order.end(), key, [&](std::size_t x, const decltype(key)& y) {
                return std::make_tuple(m_anchors[x].strand, DiagonalOf(m_anchors[x]),
                                       std::uint64_t{m_anchors[x].aStart}) < y;
            });
        if (at == m_order.end() || m_anchors[*at].strand != m_anchors[k].strand ||
            DiagonalOf(m_anchors[*at]) != DiagonalOf(m_anchors[k]))
            return m_anchors.size();
        return *at;
    }

  private:
    std::tuple<std::uint32_t, std::int64_t, std::uint32_t> Key(std::size_t k) const {
        return {m_anchors[k].strand, DiagonalOf(m_anchors[k]), m_anchors[k].aStart};
    }
    const std::vector<Anchor>& m_anchors;
    std::vector<std::size_t> m_order;
};

// The anchor that continues anchors[k] on its diagonal, or anchors.size(). Across a run of "#"
// on either side (an N run that hides letters) the diagonal goes on after it, however many
// chance or paralogous anchors the letters facing the run gave.
std::size_t Successor(const std::vector<Anchor>& anchors, const CDiagonals& diagonals,
                      std::size_t k, const Text& a, const Text& b) {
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
    const std::uint64_t hidden =
        std::max(SeparatorsAt(a, end), SeparatorsAt(b, std::uint64_t{here.bStart} + here.length));
    if (hidden == 0) return anchors.size();
    const std::size_t next = diagonals.NextOn(k, end);
    if (next < anchors.size() && anchors[next].aStart <= end + 2 * hidden + kBridgeSlack)
        return next;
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
    const CDiagonals diagonals(anchors);
    std::vector<std::size_t> successor(anchors.size());
    std::vector<std::uint8_t> continues(anchors.size(), 0);
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        successor[k] = Successor(anchors, diagonals, k, a, strands[anchors[k].strand]);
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
            bool broken = false;  // a gap that fails the tests ends the chain here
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
                broken = OutOfRegister(a, b, end, to, diagonal) ||
                         Unrelated(unit.sites - here.length, unit.mismatches);
            }
            if (next >= anchors.size() || broken) {
                unit.aEnd = static_cast<std::uint32_t>(end);
                unit.mismatches = 0;
                const bool censored = Censored(here, a, b);
                // A short anchor alone that is not cut short is a chance match.
                if (!open && !censored && here.length < kLoneAnchorFloors * floor) continue;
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
            open = !broken;
            if (broken) ++chain;
        }
        if (open) ++chain;
    }
    return units;
}

}  // namespace models
