/*
 * Keeps the split size in one atomic that every thread reads.
 */
#include "suffix_array/sort_split.hpp"

#include <algorithm>
#include <atomic>

namespace velmor {
namespace {
std::atomic<std::ptrdiff_t> split{default_sort_split};
}  // namespace

std::ptrdiff_t sort_split() { return split; }

void set_sort_split_for_testing(std::ptrdiff_t entries) {
    // Negative entries are raised too: -1 gives 16, while 0 gives 65536.
    split = entries == 0 ? default_sort_split : std::max(entries, smallest_sort_split);
}

}  // namespace velmor
