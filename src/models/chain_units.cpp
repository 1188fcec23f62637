#include "models/chain_units.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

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

// Whether t[from, to) holds a "#" (false when the range is empty).
bool HasSeparator(const Text& t, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t x = from; x < to && x < t.size; ++x)
        if (t.data[x] == kSeparator) return true;
    return false;
}

// The anchor that continues anchors[k], or anchors.size(), with the shift of its diagonal:
// 0, or an indel's (positive: B holds letters A lacks). Across a run of "#" on either side (an
// N run that hides letters) the diagonal goes on after it, however many chance or paralogous
// anchors the letters facing the run gave.
struct Next {
    std::size_t index;
    std::int64_t shift;
};

Next Successor(const std::vector<Anchor>& anchors, std::size_t k, const Text& a, const Text& b) {
    const Anchor& here = anchors[k];
    const std::int64_t diagonal = DiagonalOf(here);
    const std::uint64_t end = std::uint64_t{here.aStart} + here.length;
    const std::size_t last = std::min(anchors.size(), k + 1 + kChainLookahead);
    for (std::size_t next = k + 1; next < last; ++next) {
        const Anchor& there = anchors[next];
        if (there.strand != here.strand) continue;
        const std::int64_t shift = DiagonalOf(there) - diagonal;
        if (shift < -kIndelReach || shift > kIndelReach) continue;
        // An insertion into A of -shift letters must fit between the two.
        const std::uint64_t room = shift < 0 ? static_cast<std::uint64_t>(-shift) : 0;
        // A "#" between the two shifts the diagonal as an indel would: a cut, not an indel.
        const std::uint64_t bEnd = std::uint64_t{here.bStart} + here.length;
        if (there.aStart >= end + room && (shift == 0 || (!HasSeparator(a, end, there.aStart) &&
                                                          !HasSeparator(b, bEnd, there.bStart))))
            return {next, shift};
        if (shift != 0) break;
    }
    const std::uint64_t hidden =
        std::max(SeparatorsAt(a, end), SeparatorsAt(b, std::uint64_t{here.bStart} + here.length));
    if (hidden == 0) return {anchors.size(), 0};
    // The first anchor of the diagonal from `end` on, within reach: anchors come by start.
    const std::uint64_t key = DiagonalKey(here);
    const std::uint64_t reach = end + 2 * hidden + kBridgeSlack;
    for (std::size_t next = k + 1; next < anchors.size() && anchors[next].aStart <= reach; ++next)
        if (anchors[next].aStart >= end && DiagonalKey(anchors[next]) == key) return {next, 0};
    return {anchors.size(), 0};
}

// The gap a[from, to) between an anchor on `diagonal` and the next one on diagonal + shift,
// aligned with the indel where it costs the fewest mismatches (the first such place): letters
// before it on the one diagonal, after it on the other; A's letters an insertion into A holds
// are no sites. Adds to the unit's sites and mismatches; false (adding nothing) when a window
// of kDenseWindow letters of that alignment differs as much as unrelated letters do (more
// indels than one between the anchors put part of it out of register).
bool CountBridged(const Text& a, const Text& b, std::uint64_t from, std::uint64_t to,
                  std::int64_t diagonal, std::int64_t shift, Unit& unit) {
    const std::uint64_t n = to - from;
    if (shift == 0) {
        for (std::uint64_t x = from; x < to; ++x) {
            const unsigned char ax = a.data[x];
            const unsigned char bx = b.data[static_cast<std::int64_t>(x) + diagonal];
            if (ax == kSeparator || bx == kSeparator) continue;
            ++unit.sites;
            unit.mismatches += ax != bx;
        }
        return true;
    }
    const std::uint64_t skip = shift < 0 ? static_cast<std::uint64_t>(-shift) : 0;
    // Per letter of the gap and diagonal: compared (both letters) and differing.
    std::vector<std::uint8_t> compared[2], differs[2];
    for (int side = 0; side < 2; ++side) {
        compared[side].assign(n, 0);
        differs[side].assign(n, 0);
        const std::int64_t d = side == 0 ? diagonal : diagonal + shift;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::int64_t y = static_cast<std::int64_t>(from + i) + d;
            if (y < 0 || y >= std::int64_t{b.size}) continue;
            const unsigned char ax = a.data[from + i], bx = b.data[y];
            if (ax == kSeparator || bx == kSeparator) continue;
            compared[side][i] = 1;
            differs[side][i] = ax != bx;
        }
    }
    // The second diagonal's counts from each letter on; the first's up to the indel.
    std::vector<std::uint64_t> tailSites(n + 1, 0), tailMismatches(n + 1, 0);
    for (std::uint64_t i = n; i-- > 0;) {
        tailSites[i] = tailSites[i + 1] + compared[1][i];
        tailMismatches[i] = tailMismatches[i + 1] + differs[1][i];
    }
    std::uint64_t headSites = 0, headMismatches = 0;
    std::uint64_t bestSites = 0, bestMismatches = ~std::uint64_t{0}, best = 0;
    for (std::uint64_t x = 0; x + skip <= n; ++x) {
        const std::uint64_t m = headMismatches + tailMismatches[x + skip];
        if (m < bestMismatches) {
            bestMismatches = m;
            bestSites = headSites + tailSites[x + skip];
            best = x;
        }
        if (x < n) {
            headSites += compared[0][x];
            headMismatches += differs[0][x];
        }
    }
    // The alignment's mismatches in A order, the letters an insertion holds left out.
    std::vector<std::uint8_t> aligned;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (i < best) {
            if (compared[0][i]) aligned.push_back(differs[0][i]);
        } else if (i >= best + skip && compared[1][i]) {
            aligned.push_back(differs[1][i]);
        }
    }
    std::uint32_t inWindow = 0;
    for (std::size_t i = 0; i < aligned.size(); ++i) {
        inWindow += aligned[i];
        if (i >= kDenseWindow) inWindow -= aligned[i - kDenseWindow];
        if (Dense(inWindow)) return false;
    }
    unit.sites += bestSites;
    unit.mismatches += bestMismatches;
    return true;
}

// Start of the run of letters holding position x of text t (the byte after the last "#").
std::vector<std::uint32_t> RunStarts(const Text& t) {
    std::vector<std::uint32_t> starts{0};
    // A whole strand of B for every pair: memchr leaps over the letters between two "#".
    const unsigned char* const end = t.data + t.size;
    for (const unsigned char* at = t.data; at < end; ++at) {
        at = static_cast<const unsigned char*>(std::memchr(at, kSeparator, end - at));
        if (at == nullptr) break;
        starts.push_back(static_cast<std::uint32_t>(at - t.data) + 1);
    }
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
                             const Text strands[2], const PairChance& chance) {
    const std::uint32_t floor = chance.floor;
    std::vector<Unit> units;
    units.reserve(anchors.size());  // a unit per anchor at most
    const std::vector<std::uint32_t> reverseRuns = RunStarts(strands[1]);
    // Which anchors continue an earlier one: a chain starts at every other anchor.
    std::vector<Next> successor(anchors.size());
    std::vector<std::uint8_t> continues(anchors.size(), 0);
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        successor[k] = Successor(anchors, k, a, strands[anchors[k].strand]);
        if (successor[k].index < anchors.size()) continues[successor[k].index] = 1;
    }
    std::uint32_t chain = 0;
    // Two anchors may name the same successor; it goes to the first chain that reaches it.
    std::vector<std::uint8_t> taken(anchors.size(), 0);
    for (std::size_t first = 0; first < anchors.size(); ++first) {
        if (continues[first]) continue;
        bool open = false;  // whether the current chain has a unit yet
        for (std::size_t k = first; k < anchors.size() && !taken[k]; k = successor[k].index) {
            taken[k] = 1;
            const Anchor& here = anchors[k];
            const Text& b = strands[here.strand];
            const std::int64_t diagonal = DiagonalOf(here);
            const std::uint64_t end = std::uint64_t{here.aStart} + here.length;
            Unit unit;
            unit.aStart = here.aStart;
            unit.chain = chain;
            unit.strand = here.strand;
            unit.diagonal = diagonal;
            const std::size_t next = successor[k].index;
            const std::int64_t shift = successor[k].shift;
            bool broken = false;  // a gap that fails the tests ends the chain here
            if (next < anchors.size()) {
                const std::uint64_t to = anchors[next].aStart;
                unit.aEnd = static_cast<std::uint32_t>(to);
                unit.sites = here.length;
                broken =
                    !CountBridged(a, b, end, to, diagonal, shift, unit) ||
                    (shift == 0 && OutOfRegister(a, b, end, to, diagonal)) ||
                    Unrelated(unit.sites - here.length, unit.mismatches, chance.agreement) ||
                    (shift == 0 && HoldsUnrelatedWindow(a, b, end, to, diagonal, chance.agreement));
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
            const std::int64_t endDiagonal =
                next < anchors.size() && !broken ? diagonal + shift : diagonal;
            ToForward(here.strand, static_cast<std::uint64_t>(unit.aStart + diagonal),
                      static_cast<std::uint64_t>(unit.aEnd + endDiagonal), reverseRuns,
                      strands[1].size, unit);
            units.push_back(unit);
            open = !broken;
            if (broken) ++chain;
        }
        if (open) ++chain;
    }
    return units;
}

}  // namespace models
