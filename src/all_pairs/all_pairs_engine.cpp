// Planning the blocks, building each block's index and running its sweeps.
#include "all_pairs/all_pairs_engine.hpp"

#include <algorithm>

#include "all_pairs/generalized_index.hpp"
#include "all_pairs/lcp_sweep.hpp"
#include "parallel/parallel_for.hpp"
#include "parallel/thread_cap.hpp"

namespace all_pairs {
namespace {

// The texts one index holds: a group alone, or two groups (first the one, then the other).
struct Block {
    std::vector<std::uint32_t> members;  // list positions
    std::uint32_t firstCount = 0;        // members of the first group
    bool pair = false;                   // two different groups
};

std::vector<Block> Blocks(const std::vector<std::vector<std::uint32_t>>& groups) {
    std::vector<Block> blocks;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t h = g; h < groups.size(); ++h) {
            Block block;
            block.members = groups[g];
            block.firstCount = static_cast<std::uint32_t>(groups[g].size());
            block.pair = h != g;
            if (block.pair)
                block.members.insert(block.members.end(), groups[h].begin(), groups[h].end());
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

// The cell of members x (row) and y (lane) belongs to this block: two different texts, and in
// a block of two groups one from each.
bool Owns(const Block& block, std::uint32_t x, std::uint32_t y) {
    if (x == y) return false;
    return !block.pair || ((x < block.firstCount) != (y < block.firstCount));
}

// A sweep plan over members: rows of the given member range, lanes [laneBegin, laneEnd).
SweepPlan PlanOf(const Settings& settings, std::size_t memberCount, std::uint32_t rowBegin,
                 std::uint32_t rowEnd, std::uint32_t laneBegin, std::uint32_t laneEnd) {
    SweepPlan plan;
    plan.chunkRows = settings.chunkRows;
    plan.blockRows = settings.blockRows;
    plan.progress = settings.progress;
    plan.laneOfText.assign(2 * memberCount, kNone);
    plan.rowOfText.assign(2 * memberCount, kNone);
    for (std::uint32_t k = laneBegin; k < laneEnd; ++k)
        plan.laneOfText[2 * k] = plan.laneOfText[2 * k + 1] = k - laneBegin;
    for (std::uint32_t k = rowBegin; k < rowEnd; ++k) plan.rowOfText[2 * k] = k - rowBegin;
    plan.lanes = laneEnd - laneBegin;
    plan.rows = rowEnd - rowBegin;
    return plan;
}

}  // namespace

std::uint64_t ProgressTotal(const std::vector<Column>& columns, const Settings& settings,
                            Output output) {
    if (columns.size() < 2) return 0;
    const auto groups = PlanGroups(columns, settings.memoryBudget, output, ThreadsOf(settings),
                                   settings.wideTextIds);
    std::uint64_t total = 0;
    // Every block sweeps each of its rows once per member lane, whatever the split of lanes.
    for (const Block& block : Blocks(groups))
        total +=
            CGeneralizedIndex::JoinedLength(columns, block.members) * block.members.size() +
            CGeneralizedIndex::IndexUnits(CGeneralizedIndex::JoinedLength(columns, block.members));
    return total;
}

unsigned ThreadsOf(const Settings& settings) {
    return settings.threads != 0 ? settings.threads : velmor::AllowedCpuCount();
}

std::vector<std::uint64_t> OverlapTotals(const std::vector<Column>& columns,
                                         const Settings& settings) {
    const std::size_t n = columns.size();
    std::vector<std::uint64_t> result(n * n, 0);
    if (n < 2) return result;
    const unsigned threads = ThreadsOf(settings);
    const auto groups =
        PlanGroups(columns, settings.memoryBudget, Output::kTotals, threads, settings.wideTextIds);
    for (const Block& block : Blocks(groups)) {
        const CGeneralizedIndex index(columns, block.members, threads, false, settings.wideTextIds,
                                      settings.progress);
        const std::uint32_t count = static_cast<std::uint32_t>(block.members.size());
        for (std::uint32_t first = 0; first < count; first += kMaxLanes) {
            const std::uint32_t last = std::min(count, first + kMaxLanes);
            const SweepPlan plan = PlanOf(settings, count, 0, count, first, last);
            const std::vector<std::uint64_t> totals = SweepTotals(index, plan, threads);
            for (std::uint32_t x = 0; x < count; ++x) {
                for (std::uint32_t y = first; y < last; ++y) {
                    if (!Owns(block, x, y)) continue;
                    result[block.members[x] * n + block.members[y]] =
                        totals[std::size_t{x} * plan.lanes + (y - first)];
                }
            }
        }
    }
    return result;
}

void ForEachMatchLengths(
    const std::vector<Column>& columns, const Settings& settings,
    const std::function<void(std::uint32_t, std::uint32_t, const MatchLengths&)>& visit) {
    if (columns.size() < 2) return;
    const unsigned threads = ThreadsOf(settings);
    const auto groups =
        PlanGroups(columns, settings.memoryBudget, Output::kLengths, threads, settings.wideTextIds);
    for (const Block& block : Blocks(groups)) {
        const CGeneralizedIndex index(columns, block.members, threads, true, settings.wideTextIds,
                                      settings.progress);
        const std::uint32_t count = static_cast<std::uint32_t>(block.members.size());
        // Rows of one group against lanes of the other (or of the same, alone).
        struct Side {
            std::uint32_t rowBegin, rowEnd, laneBegin, laneEnd;
        };
        std::vector<Side> sides;
        if (block.pair) {
            sides.push_back({0, block.firstCount, block.firstCount, count});
            sides.push_back({block.firstCount, count, 0, block.firstCount});
        } else {
            sides.push_back({0, count, 0, count});
        }
        const std::uint64_t held =
            CGeneralizedIndex::HeldBytes(index.Size(), count, true, settings.wideTextIds);
        for (const Side& side : sides) {
            std::vector<std::uint64_t> rowStart;
            std::uint64_t positions = 0;
            for (std::uint32_t x = side.rowBegin; x < side.rowEnd; ++x) {
                rowStart.push_back(positions);
                positions += columns[block.members[x]].text.size;
            }
            // As many lanes per sweep as the budget leaves room for; the plan made room for one.
            const std::uint32_t rows = side.rowEnd - side.rowBegin;
            std::uint32_t lanes = std::min(side.laneEnd - side.laneBegin, kMaxLanes);
            auto bytes = [&](std::uint32_t l) {
                return held + SweepBytes(index.Size(), l, rows, threads) +
                       positions * l * sizeof(std::uint32_t);
            };
            while (lanes > 1 && bytes(lanes) > settings.memoryBudget)
                lanes = std::max(1u, lanes / 2);
            std::vector<std::uint32_t> out(positions * lanes);
            for (std::uint32_t first = side.laneBegin; first < side.laneEnd; first += lanes) {
                const std::uint32_t last = std::min(side.laneEnd, first + lanes);
                const SweepPlan plan =
                    PlanOf(settings, count, side.rowBegin, side.rowEnd, first, last);
                SweepLengths(index, plan, rowStart, positions, out.data(), threads);
                std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
                for (std::uint32_t x = side.rowBegin; x < side.rowEnd; ++x)
                    for (std::uint32_t y = first; y < last; ++y)
                        if (Owns(block, x, y)) cells.emplace_back(x, y);
                velmor::ForEachChunk(
                    0, static_cast<std::uint32_t>(cells.size()), threads, 1,
                    [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
                        for (std::uint32_t c = from; c < to; ++c) {
                            const auto [x, y] = cells[c];
                            const MatchLengths lengths(
                                out.data() + rowStart[x - side.rowBegin] * plan.lanes + (y - first),
                                plan.lanes, columns[block.members[x]].text.size);
                            visit(block.members[x], block.members[y], lengths);
                        }
                    });
            }
        }
    }
}

}  // namespace all_pairs
