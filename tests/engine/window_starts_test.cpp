// Window starts: uniform over every valid start of a long text, fixed by (seed, sequence,
// sample) alone.
#include "engine/window_starts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

std::uint32_t Seed() {
    if (const char* fixed = std::getenv("VELMOR_TEST_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
    return std::random_device{}();
}

TEST(WindowStarts, UniformOverTheWholeRangeOfALongText) {
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    // A range far beyond the 98,302 starts that three 15-bit draws could reach.
    const std::uint32_t range = 4999999;
    constexpr int kBins = 20;
    constexpr int kDraws = 40000;
    std::vector<int> bins(kBins, 0);
    std::uint32_t largest = 0;
    for (int k = 0; k < kDraws; ++k) {
        const std::uint32_t start = WindowStart(seed, k % 7, k / 7, range);
        ASSERT_LT(start, range);
        largest = std::max(largest, start);
        ++bins[static_cast<std::uint64_t>(start) * kBins / range];
    }
    double chiSquare = 0;
    const double expected = double(kDraws) / kBins;
    for (int count : bins) chiSquare += (count - expected) * (count - expected) / expected;
    // 19 degrees of freedom: above 70 happens by chance less than once in a million runs.
    EXPECT_LT(chiSquare, 70.0);
    EXPECT_GT(largest, range - range / 100);
}

TEST(WindowStarts, FixedByTheirKeyAlone) {
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    EXPECT_EQ(WindowStart(seed, 3, 4, 1000), WindowStart(seed, 3, 4, 1000));
    EXPECT_EQ(WindowStart(seed, 3, 4, 1), 0u);
    EXPECT_EQ(WindowStart(seed, 3, 4, 0), 0u);
    int differ = 0;
    for (std::uint32_t s = 0; s < 100; ++s)
        differ += WindowStart(seed, 1, s, 1u << 30) != WindowStart(seed, 2, s, 1u << 30);
    EXPECT_GT(differ, 95);
}

}  // namespace
