// Window starts of sampling mode: a pure function of (run seed, sequence, sample, range), and
// uniform over the whole range however long it is.
#include "distances/sampling_windows.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "test_seed.hpp"

namespace {

using velmor::WindowStart;

std::uint32_t TestSeed() { return velmor_test::test_seed(); }

TEST(WindowStart, FixedByItsArgumentsAlone) {
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE(seed);
    EXPECT_EQ(WindowStart(seed, 3, 7, 1000000), WindowStart(seed, 3, 7, 1000000));
    for (std::uint32_t range : {0u, 1u}) EXPECT_EQ(WindowStart(seed, 1, 2, range), 0u);
    // Neighbouring seeds, sequences and samples give other starts.
    std::set<std::uint32_t> starts;
    for (std::uint32_t k = 0; k < 4; ++k) {
        starts.insert(WindowStart(seed + k, 0, 0, 1u << 30));
        starts.insert(WindowStart(seed, k + 1, 0, 1u << 30));
        starts.insert(WindowStart(seed, 0, k + 1, 1u << 30));
    }
    EXPECT_EQ(starts.size(), 12u);
}

TEST(WindowStart, UniformOverTheWholeRange) {
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE(seed);
    // A 10 Mbp text: far beyond the 98,302 starts that three 15-bit draws could reach.
    constexpr std::uint32_t kRange = 10000000;
    constexpr std::uint32_t kBuckets = 20;
    constexpr std::uint32_t kDraws = 40000;
    std::vector<double> counts(kBuckets, 0.0);
    for (std::uint32_t s = 0; s < kDraws; ++s) {
        const std::uint32_t start = WindowStart(seed, s % 7, s, kRange);
        ASSERT_LT(start, kRange);
        counts[start / (kRange / kBuckets)] += 1.0;
    }
    // Chi-square with 19 degrees of freedom: above 43.8 one time in a thousand when uniform.
    const double expected = static_cast<double>(kDraws) / kBuckets;
    double chiSquare = 0.0;
    for (double count : counts) chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquare, 43.8);
    // A small range is covered whole, every start about as often.
    std::vector<int> small(5, 0);
    for (std::uint32_t s = 0; s < 5000; ++s) ++small[WindowStart(seed, 0, s, 5)];
    for (int count : small) EXPECT_GT(count, 850);
}

}  // namespace
