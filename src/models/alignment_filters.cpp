#include "models/alignment_filters.hpp"

#include <algorithm>
#include <cmath>

namespace models {
namespace {

// Kept intervals of one text, nearly disjoint: they overlap by kOverlapSlack letters at most.
// Sorted by start in chunks of at most kChunk intervals, so that a query or an insertion touches
// a few hundred bytes (a tree of nodes costs a cache miss a level, and a unit two of each). The
// place of the last interval kept is held too: a chain's units come one after the other, so a
// query or an insertion mostly falls just after it and needs no search.
class CIntervals {
  public:
    // Whether [from, to) overlaps a kept interval by more than the slack, or by more than half
    // of itself when it is short.
    bool Clashes(std::uint64_t from, std::uint64_t to) const {
        const std::uint64_t slack = std::min<std::uint64_t>(kOverlapSlack, (to - from) / 2);
        // Intervals starting before `to`, latest first; as kept ones are nearly disjoint, none
        // before one that ends at least the slack before `from` reaches into [from, to).
        std::size_t c = 0;
        std::size_t k = 0;
        if (LastKeptPrecedes(to)) {
            c = m_last.chunk;
            k = m_last.index + 1;
        } else {
            c = ChunkBefore(to);
            if (c == kNone) return false;
            k = FirstAtOrAfter(m_chunks[c], to);
        }
        for (;;) {
            if (k == 0) {
                if (c == 0) return false;
                --c;
                k = m_chunks[c].size();
            }
            const Interval& it = m_chunks[c][--k];
            if (it.end > from && std::min(to, it.end) - std::max(from, it.start) > slack)
                return true;
            if (it.end + kOverlapSlack <= from) return false;
        }
    }

    void Keep(std::uint64_t from, std::uint64_t to) {
        if (m_chunks.empty()) {
            m_chunks.push_back({{from, to}});
            m_last = {0, 0};
            return;
        }
        std::size_t c = 0;
        std::size_t k = 0;
        if (LastKeptPrecedes(from + 1) && m_chunks[m_last.chunk][m_last.index].start != from) {
            c = m_last.chunk;
            k = m_last.index + 1;
        } else {
            const std::size_t before = ChunkBefore(from + 1);
            c = before == kNone ? 0 : before;
            k = FirstAtOrAfter(m_chunks[c], from);
        }
        std::vector<Interval>& chunk = m_chunks[c];
        if (k < chunk.size() && chunk[k].start == from) {
            chunk[k].end = std::max(chunk[k].end, to);
            m_last = {c, k};
            return;
        }
        chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(k), Interval{from, to});
        m_last = {c, k};
        if (chunk.size() > kChunk) {
            std::vector<Interval> upper(chunk.begin() + kChunk / 2, chunk.end());
            chunk.resize(kChunk / 2);
            m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1,
                            std::move(upper));
            if (k >= kChunk / 2) m_last = {c + 1, k - kChunk / 2};
        }
    }

  private:
    struct Interval {
        std::uint64_t start, end;
    };
    struct Place {
        std::size_t chunk, index;
    };
    static constexpr std::size_t kChunk = 64;
    static constexpr std::size_t kNone = ~std::size_t{0};

    // Whether the last interval kept is the last one starting before `at`.
    bool LastKeptPrecedes(std::uint64_t at) const {
        if (m_chunks.empty()) return false;
        const std::vector<Interval>& chunk = m_chunks[m_last.chunk];
        if (chunk[m_last.index].start >= at) return false;
        if (m_last.index + 1 < chunk.size()) return chunk[m_last.index + 1].start >= at;
        return m_last.chunk + 1 == m_chunks.size() ||
               m_chunks[m_last.chunk + 1].front().start >= at;
    }
    // The last chunk whose first interval starts before `at`, or kNone.
    std::size_t ChunkBefore(std::uint64_t at) const {
        std::size_t low = 0, high = m_chunks.size();
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (m_chunks[middle].front().start < at) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low == 0 ? kNone : low - 1;
    }
    // The first interval of chunk starting at or after `at` (chunk.size() for none).
    static std::size_t FirstAtOrAfter(const std::vector<Interval>& chunk, std::uint64_t at) {
        return static_cast<std::size_t>(
            std::lower_bound(chunk.begin(), chunk.end(), at,
                             [](const Interval& x, std::uint64_t v) { return x.start < v; }) -
            chunk.begin());
    }

    std::vector<std::vector<Interval>> m_chunks;
    Place m_last{0, 0};  // where the last interval kept lies, when m_chunks is not empty
};

std::uint32_t ChainCount(const std::vector<Unit>& units) {
    std::uint32_t chains = 0;
    for (const Unit& unit : units) chains = std::max(chains, unit.chain + 1);
    return chains;
}

// Chernoff bound on the log chance that `sites` letters differing at rate `rate` differ in
// `mismatches` or more: -sites x KL(mismatches / sites || rate), 0 at or below the rate.
double LogUpperTail(double sites, double mismatches, double rate) {
    const double x = mismatches / sites;
    if (x <= rate) return 0;
    const double kl = x * std::log(x / rate) +
                      (x < 1 ? (1 - x) * std::log((1 - x) / (1 - rate)) : -std::log(1 - rate));
    return -sites * kl;
}

}  // namespace

std::vector<std::uint8_t> WithoutOverlaps(const std::vector<Unit>& units) {
    // Chains from the least diverged; ties by more sites, then by position.
    const std::uint32_t chains = ChainCount(units);
    std::vector<double> sites(chains, 0), mismatches(chains, 0);
    std::vector<std::uint32_t> firstStart(chains, 0);
    for (std::size_t u = units.size(); u-- > 0;) {
        sites[units[u].chain] += static_cast<double>(units[u].sites);
        mismatches[units[u].chain] += static_cast<double>(units[u].mismatches);
        firstStart[units[u].chain] = units[u].aStart;
    }
    // Laplace's estimate of the share: a short chain without mismatches is no closer than a
    // long one with a few.
    std::vector<double> share(chains);
    for (std::uint32_t c = 0; c < chains; ++c) share[c] = (mismatches[c] + 1) / (sites[c] + 1);
    std::vector<std::uint32_t> order(chains);
    for (std::uint32_t c = 0; c < chains; ++c) order[c] = c;
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
        if (share[x] != share[y]) return share[x] < share[y];
        if (sites[x] != sites[y]) return sites[x] > sites[y];
        return firstStart[x] < firstStart[y];
    });
    std::vector<std::uint32_t> rank(chains);
    for (std::uint32_t r = 0; r < chains; ++r) rank[order[r]] = r;
    // The units by the rank of their chain, each chain's in their order: a counting sort.
    std::vector<std::size_t> firstOfRank(std::size_t{chains} + 1, 0);
    for (const Unit& unit : units) ++firstOfRank[rank[unit.chain] + 1];
    for (std::uint32_t r = 0; r < chains; ++r) firstOfRank[r + 1] += firstOfRank[r];
    std::vector<std::size_t> byRank(units.size());
    for (std::size_t u = 0; u < units.size(); ++u) byRank[firstOfRank[rank[units[u].chain]]++] = u;

    std::vector<std::uint8_t> keep(units.size(), 0);
    CIntervals keptA, keptB;
    for (std::size_t u : byRank) {
        const Unit& unit = units[u];
        if (keptA.Clashes(unit.aStart, unit.aEnd) || keptB.Clashes(unit.bStart, unit.bEnd))
            continue;
        keptA.Keep(unit.aStart, unit.aEnd);
        keptB.Keep(unit.bStart, unit.bEnd);
        keep[u] = 1;
    }
    return keep;
}

void DropDivergent(const std::vector<Unit>& units, std::vector<std::uint8_t>& keep) {
    const std::uint32_t chains = ChainCount(units);
    std::vector<double> sites(chains, 0), mismatches(chains, 0);
    for (std::size_t u = 0; u < units.size(); ++u) {
        if (!keep[u]) continue;
        sites[units[u].chain] += static_cast<double>(units[u].sites);
        mismatches[units[u].chain] += static_cast<double>(units[u].mismatches);
    }
    std::vector<std::uint8_t> dropped(chains, 0);
    for (int round = 0; round < kOutlierRounds; ++round) {
        double allSites = 0, allMismatches = 0;
        for (std::uint32_t c = 0; c < chains; ++c) {
            if (dropped[c]) continue;
            allSites += sites[c];
            allMismatches += mismatches[c];
        }
        if (allSites == 0) return;
        const double rate = std::min(0.75, kRateSpread * allMismatches / allSites);
        bool changed = false;
        for (std::uint32_t c = 0; c < chains; ++c) {
            if (dropped[c] || sites[c] == 0) continue;
            if (rate > 0 && LogUpperTail(sites[c], mismatches[c], rate) >= -kOutlierEvidence)
                continue;
            // A rate of 0 (no mismatch at all elsewhere) leaves any mismatch as it is.
            if (rate == 0) continue;
            dropped[c] = 1;
            changed = true;
        }
        if (!changed) break;
    }
    for (std::size_t u = 0; u < units.size(); ++u)
        if (dropped[units[u].chain]) keep[u] = 0;
}

}  // namespace models
