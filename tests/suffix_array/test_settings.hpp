// Settings shared by the suffix array tests: the seed of randomised tests, and the thread count
// and split size that send small inputs down the parallel paths.
#ifndef VELMOR_TESTS_SUFFIX_ARRAY_TEST_SETTINGS_HPP
#define VELMOR_TESTS_SUFFIX_ARRAY_TEST_SETTINGS_HPP

#include <cstddef>
#include <cstdint>

#include "suffix_array/sort_split.hpp"
#include "test_seed.hpp"

using velmor_test::test_seed;

// Work split above `split` entries (0: the default) while it lives, the default restored
// afterwards; threads: the thread count the test then passes to what it runs.
class parallel_settings {
  public:
    parallel_settings(unsigned threadCount, std::ptrdiff_t split) : threads(threadCount) {
        velmor::set_sort_split_for_testing(split);
    }
    ~parallel_settings() { velmor::set_sort_split_for_testing(0); }
    parallel_settings(const parallel_settings&) = delete;
    parallel_settings& operator=(const parallel_settings&) = delete;

    const unsigned threads;
};

// Threads and split size of the forced parallel paths: the smallest split, and more threads
// than tasks at the start.
constexpr unsigned forced_threads = 4;
constexpr std::ptrdiff_t forced_split = velmor::smallest_sort_split;

#endif
