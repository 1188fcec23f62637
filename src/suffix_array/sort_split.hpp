// Where the sorts of the suffix array construction cut their work into independent tasks.
//
// A range above the split size is partitioned once and its parts become new tasks; a range of at
// most the split size is one task, sorted by the plain routines from start to end. The size is a
// constant, never the thread count, so the tasks and their pivots are the same on one thread and
// on many. Tests lower it so that small texts take the parallel paths too.
#ifndef VELMOR_SUFFIX_ARRAY_SORT_SPLIT_HPP
#define VELMOR_SUFFIX_ARRAY_SORT_SPLIT_HPP

#include <algorithm>
#include <cstddef>

namespace velmor {

// Entries of the largest range sorted as one task, unless a test has lowered it.
constexpr std::ptrdiff_t default_sort_split = std::ptrdiff_t{1} << 16;

// Smallest split a test may set: partitioning a range above it must be what the plain routines
// would do with it, so it stays above every insertion-sort and selection cutoff.
constexpr std::ptrdiff_t smallest_sort_split = 16;

// The split size in force.
std::ptrdiff_t sort_split();

// Largest block of the block partition (a block and its scratch stay in the cache of one core,
// and the scratch of every thread is part of the peak memory), never above the split size.
constexpr std::ptrdiff_t largest_partition_block = std::ptrdiff_t{1} << 14;
inline std::ptrdiff_t partition_block() { return std::min(sort_split(), largest_partition_block); }

// Ranges of more entries than this are partitioned on all threads, before the tasks start.
constexpr std::ptrdiff_t parallel_partition_splits = 16;
inline std::ptrdiff_t parallel_partition_entries() {
    return parallel_partition_splits * sort_split();
}

// For tests only: sets the split size (raised to smallest_sort_split if below; 0 restores the
// default). Call it while no construction runs.
void set_sort_split_for_testing(std::ptrdiff_t entries);

}  // namespace velmor

#endif
