// Planning the blocks, building each block's index and running its sweeps.
#include "all_pairs/all_pairs_engine.hpp"

#include <algorithm>
#include <stdexcept>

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

namespace {

// Rows of one group of a block against lanes of the other (or of the same, alone).
struct Side {
    std::uint32_t rowBegin, rowEnd, laneBegin, laneEnd;
};

// The sweeps of the outputs kept per position (kLengths, kSamples): for every block, index (with
// its suffix array) and side, as many lanes at a time as the budget leaves room for at
// perLaneBytes per position of the side's rows; sweep(index, plan, side, rowStart, positions,
// cells) runs one and then visits the cells it owns (row, lane as members of the block, and the
// block's list positions).
template <class Sweep>
void ForEachPositionSweep(const std::vector<Column>& columns, const Settings& settings,
                          Output output, std::uint64_t perLaneBytes, Sweep sweep) {
    if (columns.size() < 2) return;
    const unsigned threads = ThreadsOf(settings);
    const auto groups =
        PlanGroups(columns, settings.memoryBudget, output, threads, settings.wideTextIds);
    for (const Block& block : Blocks(groups)) {
        const CGeneralizedIndex index(columns, block.members, threads, true, settings.wideTextIds,
                                      settings.progress);
        const std::uint32_t count = static_cast<std::uint32_t>(block.members.size());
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
                       positions * l * perLaneBytes;
            };
            while (lanes > 1 && bytes(lanes) > settings.memoryBudget)
                lanes = std::max(1u, lanes / 2);
            for (std::uint32_t first = side.laneBegin; first < side.laneEnd; first += lanes) {
                const std::uint32_t last = std::min(side.laneEnd, first + lanes);
                const SweepPlan plan =
                    PlanOf(settings, count, side.rowBegin, side.rowEnd, first, last);
                std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
                for (std::uint32_t x = side.rowBegin; x < side.rowEnd; ++x)
                    for (std::uint32_t y = first; y < last; ++y)
                        if (Owns(block, x, y)) cells.emplace_back(x, y);
                sweep(index, plan, side, first, rowStart, positions, cells, block.members);
            }
        }
    }
}

}  // namespace

void ForEachMatchLengths(
    const std::vector<Column>& columns, const Settings& settings,
    const std::function<void(std::uint32_t, std::uint32_t, const MatchLengths&)>& visit) {
    const unsigned threads = ThreadsOf(settings);
    ForEachPositionSweep(
        columns, settings, Output::kLengths, sizeof(std::uint32_t),
        [&](const CGeneralizedIndex& index, const SweepPlan& plan, const Side& side,
            std::uint32_t first, const std::vector<std::uint64_t>& rowStart,
            std::uint64_t positions,
            const std::vector<std::pair<std::uint32_t, std::uint32_t>>& cells,
            const std::vector<std::uint32_t>& members) {
            // Held for this sweep only, so the next block's index has the room.
            std::vector<std::uint32_t> out(positions * plan.lanes);
            SweepLengths(index, plan, rowStart, positions, out.data(), threads);
            velmor::ForEachChunk(
                0, static_cast<std::uint32_t>(cells.size()), threads, 1,
                [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
                    for (std::uint32_t c = from; c < to; ++c) {
                        const auto [x, y] = cells[c];
                        const MatchLengths lengths(
                            out.data() + rowStart[x - side.rowBegin] * plan.lanes + (y - first),
                            plan.lanes, columns[members[x]].text.size);
                        visit(members[x], members[y], lengths);
                    }
                });
        });
}

void ForEachPairSamples(const std::vector<Column>& columns, const Settings& settings,
                        const SampleRule& rule,
                        const std::function<void(std::uint32_t, std::uint32_t, std::uint64_t,
                                                 const std::vector<MatchSample>&)>& visit) {
    if (rule.step == 0 || (rule.step & (rule.step - 1)) != 0)
        throw std::invalid_argument("the sampling step must be a power of two");
    const unsigned threads = ThreadsOf(settings);
    std::uint32_t shift = 0;
    while ((1u << shift) < rule.step) ++shift;
    ForEachPositionSweep(
        columns, settings, Output::kSamples, kSampleBytesPerPosition,
        [&](const CGeneralizedIndex& index, const SweepPlan& plan, const Side& side,
            std::uint32_t first, const std::vector<std::uint64_t>&, std::uint64_t,
            const std::vector<std::pair<std::uint32_t, std::uint32_t>>& cells,
            const std::vector<std::uint32_t>& members) {
            SampledOutput output;
            output.lanes = plan.lanes;
            output.stepMask = rule.step - 1;
            output.stepShift = shift;
            output.floors.assign(std::size_t{plan.rows} * plan.lanes, 0);
            for (std::uint32_t x = side.rowBegin; x < side.rowEnd; ++x)
                for (std::uint32_t y = first; y < first + plan.lanes; ++y)
                    if (x != y)
                        output.floors[std::size_t{x - side.rowBegin} * plan.lanes + (y - first)] =
                            std::max(1u, rule.floor(members[x], members[y]));
            // Each row's slots, in row order.
            output.slotBase.assign(plan.rowOfText.size(), 0);
            output.textStart.resize(plan.rowOfText.size());
            std::vector<std::uint64_t> rowSlots(plan.rows + 1, 0);
            for (std::uint32_t x = side.rowBegin; x < side.rowEnd; ++x) {
                const std::uint32_t r = x - side.rowBegin;
                rowSlots[r + 1] = rowSlots[r] + (columns[members[x]].text.size >> shift) + 1;
                output.slotBase[2 * x] = rowSlots[r];
            }
            for (std::size_t t = 0; t < plan.rowOfText.size(); ++t)
                output.textStart[t] = index.TextStart(static_cast<std::uint32_t>(t));
            // Held for this sweep only, so the next block's index has the room.
            std::vector<std::uint32_t> out(rowSlots[plan.rows] * plan.lanes, 0);
            output.out = out.data();
            const std::vector<std::uint64_t> totals = SweepSamples(index, plan, output, threads);
            // One cell at a time from a shared counter: the work of a cell varies with its pair.
            velmor::parallel_for(cells.size(), threads, [&](std::size_t c) {
                const auto [x, y] = cells[c];
                const std::uint32_t r = x - side.rowBegin;
                const std::uint32_t lane = y - first;
                std::vector<MatchSample> samples;
                for (std::uint64_t slot = rowSlots[r]; slot < rowSlots[r + 1]; ++slot) {
                    const std::uint32_t length = out[slot * plan.lanes + lane];
                    if (length != 0)
                        samples.push_back(
                            {static_cast<std::uint32_t>((slot - rowSlots[r]) << shift), length});
                }
                visit(members[x], members[y], totals[std::size_t{r} * plan.lanes + lane], samples);
            });
        });
}

}  // namespace all_pairs
