// The sweep in AVX2 (vectors of 256 bits), for the CPUs that have it. Only what is defined below
// the pragma takes the wider instructions: the library's templates, included above it and
// possibly shared with other files, keep the baseline, so a CPU without AVX2 never meets them.
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "all_pairs/lcp_sweep_variants.hpp"
#include "parallel/parallel_for.hpp"

#ifdef VELMOR_SWEEP_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")

namespace all_pairs {
namespace sweep_avx2 {
#include "all_pairs/lcp_sweep_passes.inc"
}  // namespace sweep_avx2
}  // namespace all_pairs
#pragma GCC pop_options
#endif
