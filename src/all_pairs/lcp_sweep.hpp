// Match lengths of every row text against a set of column lanes, from one generalized index.
//
// For a row of the suffix array that starts at position p of a text A, the longest match of
// A[p..] in a text B is the larger of two range minima of the LCP: over (the nearest B row above,
// this row] and over (this row, the nearest B row below] (0 when there is none). Every suffix
// between two rows shares their common prefix, so the nearest B row on either side is the best.
// One pass down and one pass up keep one running minimum per lane (a lane per column, reset at
// each of the column's rows); the passes run over chunks of rows in parallel, each chunk started
// from summaries of the chunks before and after it. Every value in a chunk is at most the
// largest LCP in it, so a chunk whose LCP stays small runs on 8- or 16-bit lanes.
#ifndef VELMOR_ALL_PAIRS_LCP_SWEEP_HPP
#define VELMOR_ALL_PAIRS_LCP_SWEEP_HPP

#include <cstdint>
#include <vector>

#include "all_pairs/generalized_index.hpp"

namespace all_pairs {

constexpr std::uint32_t kNone = ~std::uint32_t{0};
// Lanes in one sweep at most; more columns take more sweeps. A sweep of the measured rows only
// works per row apart from its lanes, so it takes many more at once.
constexpr std::uint32_t kMaxLanes = 128;
constexpr std::uint32_t kMaxMeasuredRowsLanes = 1024;

// Which texts of an index one sweep measures (rows) and against which columns (lanes).
struct SweepPlan {
    std::vector<std::uint32_t> laneOfText;  // per text id of the index: its lane, or kNone
    std::vector<std::uint32_t> rowOfText;   // per text id: its row, or kNone
    std::uint32_t lanes = 0;  // 1 .. kMaxLanes, or kMaxMeasuredRowsLanes with measuredRowsOnly
    std::uint32_t rows = 0;
    std::uint32_t chunkRows = 0;  // as in Settings
    std::uint32_t blockRows = 0;
    // Visit only the rows of measured texts one by one, stepping over the others in one scalar
    // pass: worth it when those are a large part of the index.
    bool measuredRowsOnly = false;
    // The loops in the architecture's baseline instructions even where the CPU has wider
    // vectors (as in Settings).
    bool baselineVectors = false;
    velmor::WorkCounter* progress = nullptr;  // rows x lanes swept are added to it
};

// Sum of the match lengths over all positions of each row against each lane:
// result[row * lanes + lane].
std::vector<std::uint64_t> SweepTotals(const CGeneralizedIndex& index, const SweepPlan& plan,
                                       unsigned threads);

// The match length at every position p of every row: out[(rowStart[row] + p) * lanes + lane].
// out holds positions x lanes values, every one of them written (0 where no row text lies).
void SweepLengths(const CGeneralizedIndex& index, const SweepPlan& plan,
                  const std::vector<std::uint64_t>& rowStart, std::uint64_t positions,
                  std::uint32_t* out, unsigned threads);

// Where SweepSamples writes: every row text's sampled positions have consecutive slots from
// slotBase[text id] on (position / step), each holding a value per lane.
struct SampledOutput {
    std::uint32_t* out = nullptr;          // slots x lanes values, 0 before the sweep
    std::uint32_t lanes = 0;               // as the plan's
    std::uint32_t stepMask = 0;            // step - 1, step a power of two
    std::uint32_t stepShift = 0;           // log2 of the step
    std::vector<std::uint32_t> floors;     // [row * lanes + lane]: the least length kept
    std::vector<std::uint64_t> slotBase;   // per text id of the index (rows' texts only)
    std::vector<std::uint32_t> textStart;  // per text id: its start in the index's text
};

// The totals of SweepTotals; and at every step-th position p of each row text (0, step, 2 step,
// ...), the match against each lane where it reaches the floor of the row and lane, written at
// out[(slotBase[text] + p / step) * lanes + lane]. The index must keep its suffix array.
std::vector<std::uint64_t> SweepSamples(const CGeneralizedIndex& index, const SweepPlan& plan,
                                        const SampledOutput& output, unsigned threads);

// Working memory of one sweep beyond the index and the output, in bytes.
std::uint64_t SweepBytes(std::uint64_t indexSize, std::uint32_t lanes, std::uint32_t rows,
                         unsigned threads);

}  // namespace all_pairs

#endif
