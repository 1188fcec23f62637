// The sweep of lcp_sweep.hpp in the widest instructions the CPU has: the loops are compiled for
// the architecture's baseline and, on x86-64 with GCC, for AVX2 too (lcp_sweep_variants.hpp),
// and chosen here at run time, so that the program runs on every x86-64 CPU. The loops do
// integer work only: both give the same values.
#include "all_pairs/lcp_sweep.hpp"

#include "all_pairs/lcp_sweep_variants.hpp"

namespace all_pairs {
namespace {

#ifdef VELMOR_SWEEP_AVX2
bool Avx2(const SweepPlan& plan) {
    static const bool present = __builtin_cpu_supports("avx2");
    return present && !plan.baselineVectors;
}
#else
namespace sweep_avx2 = sweep_baseline;
bool Avx2(const SweepPlan&) { return false; }
#endif

}  // namespace

std::vector<std::uint64_t> SweepTotals(const CGeneralizedIndex& index, const SweepPlan& plan,
                                       unsigned threads) {
    return Avx2(plan) ? sweep_avx2::Totals(index, plan, threads)
                      : sweep_baseline::Totals(index, plan, threads);
}

std::vector<std::uint64_t> SweepSamples(const CGeneralizedIndex& index, const SweepPlan& plan,
                                        const SampledOutput& output, unsigned threads) {
    return Avx2(plan) ? sweep_avx2::Samples(index, plan, output, threads)
                      : sweep_baseline::Samples(index, plan, output, threads);
}

void SweepLengths(const CGeneralizedIndex& index, const SweepPlan& plan,
                  const std::vector<std::uint64_t>& rowStart, std::uint64_t positions,
                  std::uint32_t* out, unsigned threads) {
    if (Avx2(plan)) return sweep_avx2::Lengths(index, plan, rowStart, positions, out, threads);
    sweep_baseline::Lengths(index, plan, rowStart, positions, out, threads);
}

std::uint64_t SweepBytes(std::uint64_t indexSize, std::uint32_t lanes, std::uint32_t rows,
                         unsigned threads) {
    return sweep_baseline::Bytes(indexSize, lanes, rows, threads);
}

}  // namespace all_pairs
