// Settings shared by the suffix array tests: the seed of randomised tests, and the thread count
// and split size that send small inputs down the parallel paths.
#ifndef VELMOR_TESTS_SUFFIX_ARRAY_TEST_SETTINGS_HPP
#define VELMOR_TESTS_SUFFIX_ARRAY_TEST_SETTINGS_HPP

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "suffix_array/sort_split.hpp"
#include "threads/thread_cap.hpp"

// A fresh seed per run; VELMOR_TEST_SEED replays a failing one.
inline std::uint32_t test_seed() {
    if (const char* fixed = std::getenv("VELMOR_TEST_SEED")) {
        return static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
    }
    return std::random_device{}();
}

// Runs what is built while it lives on `threads` threads with work split above `split` entries
// (0: the default), and restores both defaults afterwards.
class parallel_settings {
  public:
    parallel_settings(unsigned threads, std::ptrdiff_t split) {
        velmor::SetThreadCap(threads);
        velmor::set_sort_split_for_testing(split);
    }
    ~parallel_settings() {
        velmor::SetThreadCap(0);
        velmor::set_sort_split_for_testing(0);
    }
    parallel_settings(const parallel_settings&) = delete;
    parallel_settings& operator=(const parallel_settings&) = delete;
};

// Threads and split size of the forced parallel paths: the smallest split, and more threads
// than tasks at the start.
constexpr unsigned forced_threads = 4;
constexpr std::ptrdiff_t forced_split = velmor::smallest_sort_split;

#endif
