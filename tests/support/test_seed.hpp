// The seed of a randomised test: fresh each run, or VELMOR_TEST_SEED to replay a failing one.
#ifndef VELMOR_TESTS_TEST_SEED_HPP
#define VELMOR_TESTS_TEST_SEED_HPP

#include <cstdint>
#include <cstdlib>
#include <random>

namespace velmor_test {

inline std::uint32_t test_seed() {
    if (const char* fixed = std::getenv("VELMOR_TEST_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
    return std::random_device{}();
}

}  // namespace velmor_test

#endif
