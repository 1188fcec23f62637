// The sweep in the architecture's baseline instructions: what every CPU runs, and the tests'
// yardstick for the wider ones.
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "all_pairs/lcp_sweep_variants.hpp"
#include "parallel/parallel_for.hpp"

namespace all_pairs {
namespace sweep_baseline {
#include "all_pairs/lcp_sweep_passes.inc"
}  // namespace sweep_baseline
}  // namespace all_pairs
