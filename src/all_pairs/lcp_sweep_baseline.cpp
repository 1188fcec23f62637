// The sweep in the architecture's baseline instructions: what every CPU runs, and the tests'
// yardstick for the wider ones.
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "all_pairs/lcp_sweep_variants.hpp"
#include "parallel/parallel_for.hpp"

namespace all_pairs {
namespace {
#include "all_pairs/lcp_sweep_passes.inc"
}  // namespace

namespace sweep_baseline {

std::vector<std::uint64_t> Totals(const CGeneralizedIndex& index, const SweepPlan& plan,
                                  unsigned threads) {
    return all_pairs::Totals(index, plan, threads);
}

std::vector<std::uint64_t> Samples(const CGeneralizedIndex& index, const SweepPlan& plan,
                                   const SampledOutput& output, unsigned threads) {
    return all_pairs::Samples(index, plan, output, threads);
}

void Lengths(const CGeneralizedIndex& index, const SweepPlan& plan,
             const std::vector<std::uint64_t>& rowStart, std::uint64_t positions,
             std::uint32_t* out, unsigned threads) {
    all_pairs::Lengths(index, plan, rowStart, positions, out, threads);
}

std::uint64_t Bytes(std::uint64_t indexSize, std::uint32_t lanes, std::uint32_t rows,
                    unsigned threads) {
    return all_pairs::Bytes(indexSize, lanes, rows, threads);
}

}  // namespace sweep_baseline
}  // namespace all_pairs
