/*
 * Takes the reserve off the soft limit without wrapping below zero: a limit of 1024 leaves 896,
 * one of 100 leaves 0.
 */
#include "derived_files/open_limit.hpp"

#include <sys/resource.h>

namespace velmor {

std::uint64_t SpareDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return ~std::uint64_t{0};
    const std::uint64_t open = limit.rlim_cur;
    return open > kOtherDescriptors ? open - kOtherDescriptors : 0;
}

}  // namespace velmor
