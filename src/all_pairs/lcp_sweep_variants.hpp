// The sweep compiled for each instruction set: for the architecture's baseline
// (lcp_sweep_baseline.cpp) and, on x86-64 with GCC, for AVX2 as well (lcp_sweep_avx2.cpp, in a
// translation unit of its own so that the two compile side by side). lcp_sweep.cpp chooses one
// at run time; the calls are those of lcp_sweep.hpp.
#ifndef VELMOR_ALL_PAIRS_LCP_SWEEP_VARIANTS_HPP
#define VELMOR_ALL_PAIRS_LCP_SWEEP_VARIANTS_HPP

#include <cstdint>
#include <vector>

#include "all_pairs/lcp_sweep.hpp"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMOR_SWEEP_AVX2 1
#endif

namespace all_pairs {

// The calls each variant defines, declared once for both.
#define VELMOR_SWEEP_CALLS                                                                    \
    std::vector<std::uint64_t> Totals(const CGeneralizedIndex& index, const SweepPlan& plan,  \
                                      unsigned threads);                                      \
    std::vector<std::uint64_t> Samples(const CGeneralizedIndex& index, const SweepPlan& plan, \
                                       const SampledOutput& output, unsigned threads);        \
    void Lengths(const CGeneralizedIndex& index, const SweepPlan& plan,                       \
                 const std::vector<std::uint64_t>& rowStart, std::uint64_t positions,         \
                 std::uint32_t* out, unsigned threads);                                       \
    std::uint64_t Bytes(std::uint64_t indexSize, std::uint32_t lanes, std::uint32_t rows,     \
                        unsigned threads);

namespace sweep_baseline {
VELMOR_SWEEP_CALLS
}  // namespace sweep_baseline

#ifdef VELMOR_SWEEP_AVX2
namespace sweep_avx2 {
VELMOR_SWEEP_CALLS
}  // namespace sweep_avx2
#endif

#undef VELMOR_SWEEP_CALLS

}  // namespace all_pairs

#endif
