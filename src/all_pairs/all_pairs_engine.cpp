// Planning the blocks, building each block's index and running its sweeps.
#include "all_pairs/all_pairs_engine.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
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

// The cell of members x (row) and y (lane) belongs to this block and is selected: two different
// texts, in a block of two groups one from each.
bool Owns(const Block& block, const CellSelection& cells, std::uint32_t x, std::uint32_t y) {
    if (x == y) return false;
    if (block.pair && (x < block.firstCount) == (y < block.firstCount)) return false;
    return cells.Selects(block.members[x], block.members[y]);
}

// Rows of a block measured against the same lanes, as members of the block.
struct Side {
    std::vector<std::uint32_t> rows;
    std::vector<std::uint32_t> lanes;
};

// The block's sides: members fall into at most three runs of the same group and part, and each
// run's rows go against every member whose cells with it are owned; runs with the same lanes
// share a side. A block of one group and one part is one side, all rows against all lanes.
std::vector<Side> SidesOf(const Block& block, const CellSelection& cells) {
    const auto count = static_cast<std::uint32_t>(block.members.size());
    std::vector<std::uint32_t> runStart;
    for (std::uint32_t x = 0; x < count; ++x) {
        const bool newRun =
            x == 0 || x == block.firstCount ||
            (block.members[x] >= cells.split) != (block.members[x - 1] >= cells.split);
        if (newRun) runStart.push_back(x);
    }
    runStart.push_back(count);
    std::vector<Side> sides;
    for (std::size_t r = 0; r + 1 < runStart.size(); ++r) {
        const std::uint32_t x = runStart[r];
        std::vector<std::uint32_t> lanes;
        for (std::size_t t = 0; t + 1 < runStart.size(); ++t) {
            // A run's own cells: any two different members of it stand for the run.
            const std::uint32_t y = runStart[t];
            const bool owned = t != r ? Owns(block, cells, x, y)
                                      : runStart[t + 1] - y > 1 && Owns(block, cells, y, y + 1);
            if (!owned) continue;
            for (std::uint32_t k = y; k < runStart[t + 1]; ++k) lanes.push_back(k);
        }
        if (lanes.empty()) continue;
        auto same = std::find_if(sides.begin(), sides.end(),
                                 [&](const Side& side) { return side.lanes == lanes; });
        if (same == sides.end()) same = sides.insert(sides.end(), Side{{}, lanes});
        for (std::uint32_t k = x; k < runStart[r + 1]; ++k) same->rows.push_back(k);
    }
    return sides;
}

// Whether the side's sweeps visit its measured rows only. Stepping over the rows between
// measured ones pays off once those are a third of the index or more: with both strands (half
// the rows are reverse strands, never measured), in tiles and in a list that grows. For totals,
// which keep a few bytes per row and lane, it also pays off with more columns than a sweep of
// every row takes, even where every row is measured: the sweep of the measured rows takes them
// all at once (measured, from 160 columns on it is about twice as fast).
bool MeasuredRowsOnly(const Settings& settings, const CGeneralizedIndex& index,
                      const std::vector<Column>& columns, const Block& block, const Side& side,
                      Output output) {
    if (settings.rowVisits != RowVisits::automatic)
        return settings.rowVisits == RowVisits::measuredRows;
    if (output == Output::kTotals && side.lanes.size() > kMaxLanes) return true;
    std::uint64_t measured = 0;
    for (const std::uint32_t x : side.rows) measured += columns[block.members[x]].text.size;
    return measured * 3 < std::uint64_t{index.Size()} * 2;
}

// Lanes one sweep of the side's rows takes at most. A sweep of the measured rows takes more than
// kMaxLanes, as long as each worker's sums of every row stay near its cache (they are added to
// in the order of the suffix array, a row at random each time): measured, 3,000 rows sweep
// fastest at 256 lanes, 1,000 at 1,024.
std::size_t LanesPerSweep(const Side& side, bool measuredRowsOnly) {
    constexpr std::uint64_t kSumsBytes = 4 << 20;
    std::uint64_t lanes = kMaxLanes;
    if (measuredRowsOnly) {
        const std::uint64_t fitting = kSumsBytes / (4 * std::max<std::size_t>(1, side.rows.size()));
        lanes = std::clamp<std::uint64_t>(fitting / kMaxLanes * kMaxLanes, kMaxLanes,
                                          kMaxMeasuredRowsLanes);
    }
    return std::min<std::size_t>(side.lanes.size(), lanes);
}

// Lanes per sweep of a side, at most: sweeps of the measured rows take more, as many as the
// budget leaves room for beside held bytes.
std::size_t MostLanes(const Side& side, bool measuredRowsOnly, std::uint64_t indexSize,
                      std::uint64_t held, std::uint64_t budget, unsigned threads) {
    std::size_t lanes = LanesPerSweep(side, measuredRowsOnly);
    const auto rows = static_cast<std::uint32_t>(side.rows.size());
    while (lanes > kMaxLanes &&
           held + SweepBytes(indexSize, static_cast<std::uint32_t>(lanes), rows, threads) > budget)
        lanes /= 2;
    return std::max<std::size_t>(lanes, std::min<std::size_t>(side.lanes.size(), kMaxLanes));
}

// A sweep plan over a block's members: the side's rows against its lanes [first, last).
SweepPlan PlanOf(const Settings& settings, const Block& block, const Side& side, std::size_t first,
                 std::size_t last, bool measuredRowsOnly) {
    const std::size_t memberCount = block.members.size();
    SweepPlan plan;
    plan.chunkRows = settings.chunkRows;
    plan.baselineVectors = settings.baselineVectors;
    plan.blockRows = settings.blockRows;
    plan.progress = settings.progress;
    plan.laneOfText.assign(2 * memberCount, kNone);
    plan.rowOfText.assign(2 * memberCount, kNone);
    for (std::size_t k = first; k < last; ++k) {
        const std::uint32_t y = side.lanes[k];
        plan.laneOfText[2 * y] = plan.laneOfText[2 * y + 1] = static_cast<std::uint32_t>(k - first);
    }
    for (std::size_t r = 0; r < side.rows.size(); ++r)
        plan.rowOfText[2 * side.rows[r]] = static_cast<std::uint32_t>(r);
    plan.lanes = static_cast<std::uint32_t>(last - first);
    plan.rows = static_cast<std::uint32_t>(side.rows.size());
    plan.measuredRowsOnly = measuredRowsOnly;
    return plan;
}

// The blocks of the groups that own some selected cell.
std::vector<Block> SelectedBlocks(const std::vector<std::vector<std::uint32_t>>& groups,
                                  const CellSelection& cells) {
    std::vector<Block> blocks;
    for (Block& block : Blocks(groups))
        if (!SidesOf(block, cells).empty()) blocks.push_back(std::move(block));
    return blocks;
}

}  // namespace

std::uint64_t ProgressTotal(const std::vector<Column>& columns, const Settings& settings,
                            Output output) {
    if (columns.size() < 2) return 0;
    const auto groups = PlanGroups(columns, settings.memoryBudget, output, ThreadsOf(settings),
                                   settings.wideTextIds);
    std::uint64_t total = 0;
    // Every sweep passes over the whole index once per lane, whatever the split of lanes.
    for (const Block& block : SelectedBlocks(groups, settings.cells)) {
        const std::uint64_t n = CGeneralizedIndex::JoinedLength(columns, block.members);
        total += CGeneralizedIndex::IndexUnits(n);
        for (const Side& side : SidesOf(block, settings.cells)) total += n * side.lanes.size();
    }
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
    for (const Block& block : SelectedBlocks(groups, settings.cells)) {
        const CGeneralizedIndex index(columns, block.members, threads, false, settings.wideTextIds,
                                      settings.progress, settings.onSorted);
        const std::uint64_t held = CGeneralizedIndex::HeldBytes(
            index.Size(), static_cast<std::uint32_t>(block.members.size()), false,
            settings.wideTextIds);
        for (const Side& side : SidesOf(block, settings.cells)) {
            const bool sparse =
                MeasuredRowsOnly(settings, index, columns, block, side, Output::kTotals);
            const std::size_t lanes =
                MostLanes(side, sparse, index.Size(), held, settings.memoryBudget, threads);
            for (std::size_t first = 0; first < side.lanes.size(); first += lanes) {
                const std::size_t last = std::min(side.lanes.size(), first + lanes);
                const SweepPlan plan = PlanOf(settings, block, side, first, last, sparse);
                const std::vector<std::uint64_t> totals = SweepTotals(index, plan, threads);
                for (std::size_t r = 0; r < side.rows.size(); ++r) {
                    const std::uint32_t x = side.rows[r];
                    for (std::size_t k = first; k < last; ++k) {
                        const std::uint32_t y = side.lanes[k];
                        if (!Owns(block, settings.cells, x, y)) continue;
                        result[block.members[x] * n + block.members[y]] =
                            totals[r * plan.lanes + (k - first)];
                    }
                }
            }
        }
    }
    return result;
}

namespace {

// One sweep of a side: the rows' output positions (rowStart, by the plan's row), and the cells it
// gives as (row, lane) of the plan with their list positions.
struct SweepCell {
    std::uint32_t row, lane;  // of the plan
    std::uint32_t a, b;       // list positions of A and B
};
struct SideSweep {
    std::vector<std::uint64_t> rowStart;
    std::vector<std::uint32_t> rowSize;  // of each row's text
    std::uint64_t positions = 0;         // of every row
    std::vector<SweepCell> cells;
};

// The sweeps of the outputs kept per position (kLengths, kSamples): for every block, index (with
// its suffix array) and side, as many lanes at a time as the budget leaves room for at
// perLaneBytes per position of the side's rows; sweep(index, plan, work) runs one and then
// visits the cells it gives.
template <class Sweep>
void ForEachPositionSweep(const std::vector<Column>& columns, const Settings& settings,
                          Output output, std::uint64_t perLaneBytes, Sweep sweep) {
    if (columns.size() < 2) return;
    const unsigned threads = ThreadsOf(settings);
    const auto groups =
        PlanGroups(columns, settings.memoryBudget, output, threads, settings.wideTextIds);
    for (const Block& block : SelectedBlocks(groups, settings.cells)) {
        const CGeneralizedIndex index(columns, block.members, threads, true, settings.wideTextIds,
                                      settings.progress, settings.onSorted);
        const auto count = static_cast<std::uint32_t>(block.members.size());
        const std::uint64_t held =
            CGeneralizedIndex::HeldBytes(index.Size(), count, true, settings.wideTextIds);
        for (const Side& side : SidesOf(block, settings.cells)) {
            SideSweep work;
            for (const std::uint32_t x : side.rows) {
                work.rowStart.push_back(work.positions);
                work.rowSize.push_back(columns[block.members[x]].text.size);
                work.positions += columns[block.members[x]].text.size;
            }
            // As many lanes per sweep as the budget leaves room for; the plan made room for one.
            const auto rows = static_cast<std::uint32_t>(side.rows.size());
            const bool sparse = MeasuredRowsOnly(settings, index, columns, block, side, output);
            std::size_t lanes = LanesPerSweep(side, sparse);
            auto bytes = [&](std::size_t l) {
                return held +
                       SweepBytes(index.Size(), static_cast<std::uint32_t>(l), rows, threads) +
                       work.positions * l * perLaneBytes;
            };
            while (lanes > 1 && bytes(lanes) > settings.memoryBudget)
                lanes = std::max<std::size_t>(1, lanes / 2);
            for (std::size_t first = 0; first < side.lanes.size(); first += lanes) {
                const std::size_t last = std::min(side.lanes.size(), first + lanes);
                const SweepPlan plan = PlanOf(settings, block, side, first, last, sparse);
                work.cells.clear();
                for (std::uint32_t r = 0; r < rows; ++r) {
                    const std::uint32_t x = side.rows[r];
                    for (std::size_t k = first; k < last; ++k) {
                        const std::uint32_t y = side.lanes[k];
                        if (Owns(block, settings.cells, x, y))
                            work.cells.push_back({r, static_cast<std::uint32_t>(k - first),
                                                  block.members[x], block.members[y]});
                    }
                }
                sweep(index, plan, work);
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
        [&](const CGeneralizedIndex& index, const SweepPlan& plan, const SideSweep& work) {
            // Held for this sweep only, so the next block's index has the room; the sweep writes
            // every value.
            const std::unique_ptr<std::uint32_t[]> out(
                new std::uint32_t[work.positions * plan.lanes]);
            SweepLengths(index, plan, work.rowStart, work.positions, out.get(), threads);
            velmor::ForEachChunk(
                0, static_cast<std::uint32_t>(work.cells.size()), threads, 1,
                [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
                    for (std::uint32_t c = from; c < to; ++c) {
                        const SweepCell& cell = work.cells[c];
                        const MatchLengths lengths(
                            out.get() + work.rowStart[cell.row] * plan.lanes + cell.lane,
                            plan.lanes, columns[cell.a].text.size);
                        visit(cell.a, cell.b, lengths);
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
        [&](const CGeneralizedIndex& index, const SweepPlan& plan, const SideSweep& work) {
            SampledOutput output;
            output.lanes = plan.lanes;
            output.stepMask = rule.step - 1;
            output.stepShift = shift;
            output.floors.assign(std::size_t{plan.rows} * plan.lanes, 0);
            for (const SweepCell& cell : work.cells)
                output.floors[std::size_t{cell.row} * plan.lanes + cell.lane] =
                    std::max(1u, rule.floor(cell.a, cell.b));
            // Each row's slots, in row order.
            output.slotBase.assign(plan.rowOfText.size(), 0);
            output.textStart.resize(plan.rowOfText.size());
            std::vector<std::uint64_t> rowSlots(plan.rows + 1, 0);
            for (std::uint32_t r = 0; r < plan.rows; ++r)
                rowSlots[r + 1] = rowSlots[r] + (work.rowSize[r] >> shift) + 1;
            for (std::size_t t = 0; t < plan.rowOfText.size(); ++t) {
                output.textStart[t] = index.TextStart(static_cast<std::uint32_t>(t));
                if (t % 2 == 0 && plan.rowOfText[t] != kNone)
                    output.slotBase[t] = rowSlots[plan.rowOfText[t]];
            }
            // Held for this sweep only, so the next block's index has the room.
            const std::uint64_t values = rowSlots[plan.rows] * plan.lanes;
            const std::unique_ptr<std::uint32_t[]> out(new std::uint32_t[values]);
            velmor::FillZeros(out.get(), values, threads);
            output.out = out.get();
            const std::vector<std::uint64_t> totals = SweepSamples(index, plan, output, threads);
            // A unit of work is up to kCellsPerUnit cells of one row (the cells come row by row):
            // it reads the row's slots once, its lanes side by side, where one cell alone would
            // read one value per slot a whole slot apart. Units go from a shared counter: the
            // work of a cell varies with its pair.
            constexpr std::size_t kCellsPerUnit = 64;
            std::vector<std::pair<std::size_t, std::size_t>> units;  // cells [first, second)
            for (std::size_t from = 0; from < work.cells.size();) {
                std::size_t to = from + 1;
                while (to < work.cells.size() && to - from < kCellsPerUnit &&
                       work.cells[to].row == work.cells[from].row)
                    ++to;
                units.emplace_back(from, to);
                from = to;
            }
            // The units' sample lists, handed from one unit to the next: each grows a few times
            // in the sweep, not at every unit.
            std::mutex spareLock;
            std::vector<std::vector<std::vector<MatchSample>>> spare;
            velmor::parallel_for(units.size(), threads, [&](std::size_t u) {
                const auto [from, to] = units[u];
                const std::uint32_t r = work.cells[from].row;
                std::vector<std::vector<MatchSample>> samples;
                {
                    std::lock_guard<std::mutex> hold(spareLock);
                    if (!spare.empty()) {
                        samples = std::move(spare.back());
                        spare.pop_back();
                    }
                }
                samples.resize(std::max(samples.size(), to - from));
                for (std::size_t c = 0; c < to - from; ++c) samples[c].clear();
                // End of each cell's last sample, for firstOfEachMatch (never a real end).
                std::uint64_t lastEnd[kCellsPerUnit];
                std::fill(lastEnd, lastEnd + (to - from), ~std::uint64_t{0});
                // The unit's lanes of a slot lie a whole slot (up to 4 KiB) from those of the
                // next: fetched some slots ahead, their misses overlap.
                std::uint32_t firstLane = work.cells[from].lane;
                std::uint32_t lastLane = firstLane;
                for (std::size_t c = from; c < to; ++c) {
                    firstLane = std::min(firstLane, work.cells[c].lane);
                    lastLane = std::max(lastLane, work.cells[c].lane);
                }
                constexpr std::uint64_t kSlotsAhead = 8;
                const bool fetchAhead = lastLane - firstLane < 128;
                for (std::uint64_t slot = rowSlots[r]; slot < rowSlots[r + 1]; ++slot) {
                    const std::uint32_t* values = &out[slot * plan.lanes];
                    if (fetchAhead && slot + kSlotsAhead < rowSlots[r + 1]) {
                        const std::uint32_t* ahead = values + kSlotsAhead * plan.lanes;
                        for (std::uint32_t lane = firstLane; lane <= lastLane; lane += 16)
                            __builtin_prefetch(ahead + lane);
                        __builtin_prefetch(ahead + lastLane);
                    }
                    const auto position = static_cast<std::uint32_t>((slot - rowSlots[r]) << shift);
                    for (std::size_t c = from; c < to; ++c) {
                        const std::uint32_t length = values[work.cells[c].lane];
                        if (length == 0) continue;
                        if (rule.firstOfEachMatch) {
                            const std::uint64_t end = std::uint64_t{position} + length;
                            const bool again = end == lastEnd[c - from];
                            lastEnd[c - from] = end;
                            if (again) continue;
                        }
                        samples[c - from].push_back({position, length});
                    }
                }
                for (std::size_t c = from; c < to; ++c) {
                    const SweepCell& cell = work.cells[c];
                    visit(cell.a, cell.b, totals[std::size_t{r} * plan.lanes + cell.lane],
                          samples[c - from]);
                }
                std::lock_guard<std::mutex> hold(spareLock);
                spare.push_back(std::move(samples));
            });
        });
}

}  // namespace all_pairs
