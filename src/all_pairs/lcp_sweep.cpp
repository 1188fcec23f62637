// The down and up passes over the LCP with one running minimum per lane.
//
// Down, the minimum of lane B after row i is min lcp over (the last B row <= i, i], "infinite"
// right after a B row; the value at row i before its own reset is f_B(i). Up, the minimum before
// row i is b_B(i) = min lcp over (i, the next B row]. A reset sets a lane to the largest value of
// the lane type by OR with a row of a mask table: writing a single lane between vector steps
// stalls the next vector load. The match is max(f, b). A chunk first finds the up minima at the
// start of each block of rows from each lane's first row in the block and the block's running
// minimum (a step per lane and block, not a vector step per row); then per block the down pass
// keeps f for the block's measured rows, and the up pass of the block combines. The chunks'
// summaries come the same way, from each lane's first and last rows. Where many rows are not
// measured (the reverse strands, the texts of a tile's other block or of a list's old part), the
// passes go the same way from one measured row to the next: a scalar step per row between them
// and a vector step per measured row.
#include "all_pairs/lcp_sweep.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "parallel/parallel_for.hpp"

// Compiled for the baseline of the architecture, and on x86-64 with GCC also for AVX2 (vectors of
// 256 bits), chosen at run time where the CPU has it: the program runs on every x86-64 CPU, and
// only the code of the loops below takes the wider instructions, never code that another file
// may share (the library's templates keep the baseline). The loops do integer work only: both
// give the same values.
namespace all_pairs {
namespace {
namespace baseline {
#include "all_pairs/lcp_sweep_passes.inc"
}  // namespace baseline
}  // namespace
}  // namespace all_pairs

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMOR_SWEEP_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace all_pairs {
namespace {
namespace avx2 {
#include "all_pairs/lcp_sweep_passes.inc"
}  // namespace avx2
}  // namespace
}  // namespace all_pairs
#pragma GCC pop_options
#endif

namespace all_pairs {
namespace {

#ifdef VELMOR_SWEEP_AVX2
bool Avx2(const SweepPlan& plan) {
    static const bool present = __builtin_cpu_supports("avx2");
    return present && !plan.baselineVectors;
}
#else
namespace avx2 = baseline;
bool Avx2(const SweepPlan&) { return false; }
#endif

}  // namespace

std::vector<std::uint64_t> SweepTotals(const CGeneralizedIndex& index, const SweepPlan& plan,
                                       unsigned threads) {
    return Avx2(plan) ? avx2::Totals(index, plan, threads) : baseline::Totals(index, plan, threads);
}

std::vector<std::uint64_t> SweepSamples(const CGeneralizedIndex& index, const SweepPlan& plan,
                                        const SampledOutput& output, unsigned threads) {
    return Avx2(plan) ? avx2::Samples(index, plan, output, threads)
                      : baseline::Samples(index, plan, output, threads);
}

void SweepLengths(const CGeneralizedIndex& index, const SweepPlan& plan,
                  const std::vector<std::uint64_t>& rowStart, std::uint64_t positions,
                  std::uint32_t* out, unsigned threads) {
    if (Avx2(plan)) return avx2::Lengths(index, plan, rowStart, positions, out, threads);
    baseline::Lengths(index, plan, rowStart, positions, out, threads);
}

std::uint64_t SweepBytes(std::uint64_t indexSize, std::uint32_t lanes, std::uint32_t rows,
                         unsigned threads) {
    return baseline::Bytes(indexSize, lanes, rows, threads);
}

}  // namespace all_pairs
