// The split into blocks: chosen cases, and random lists against a plain scan of every allowed
// boundary; the smallest number of blocks that fits, against trying every number.
#include "tiles/block_split.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "test_seed.hpp"

namespace {

using Sizes = std::vector<std::uint64_t>;

std::vector<std::uint32_t> Starts(const CBlockSplit& split) {
    std::vector<std::uint32_t> starts;
    for (std::uint32_t b = 0; b < split.Blocks(); ++b) starts.push_back(split.Begin(b));
    starts.push_back(split.End(split.Blocks() - 1));
    return starts;
}

// Boundary b is the allowed one whose total before it lies nearest to b / K of the whole, the
// earliest on a tie; found by looking at every allowed boundary.
std::vector<std::uint32_t> ReferenceStarts(const Sizes& sizes, std::uint32_t blocks) {
    const auto count = static_cast<std::uint32_t>(sizes.size());
    std::vector<std::int64_t> before(count + 1, 0);
    for (std::uint32_t k = 0; k < count; ++k) before[k + 1] = before[k] + sizes[k];
    // Distances scaled by K stay exact integers (the sizes here are small).
    auto distance = [&](std::uint32_t e, std::uint32_t b) {
        return std::llabs(before[e] * blocks - before[count] * b);
    };
    std::vector<std::uint32_t> starts{0};
    for (std::uint32_t b = 1; b < blocks; ++b) {
        std::uint32_t best = starts.back() + 1;
        for (std::uint32_t e = best; e <= count - (blocks - b); ++e) {
            if (distance(e, b) < distance(best, b)) best = e;
        }
        starts.push_back(best);
    }
    starts.push_back(count);
    return starts;
}

TEST(BlockSplit, ChosenCases) {
    struct Case {
        Sizes sizes;
        std::uint32_t blocks;
        std::vector<std::uint32_t> starts;
    };
    const Case cases[] = {
        {{5}, 1, {0, 1}},
        {{1, 1, 1, 1}, 1, {0, 4}},
        {{1, 1, 1, 1}, 2, {0, 2, 4}},
        {{1, 1, 1, 1}, 4, {0, 1, 2, 3, 4}},
        {{10, 1, 1, 1, 1}, 2, {0, 1, 5}},
        {{1, 1, 1, 1, 10}, 2, {0, 4, 5}},
        {{100, 1, 1}, 3, {0, 1, 2, 3}},
        {{0, 0, 0}, 2, {0, 1, 3}},
        {{5, 0, 10, 10}, 2, {0, 3, 4}},  // a run of equal totals before the nearest boundary
        {{3, 3, 3}, 2, {0, 1, 3}},       // a tie goes to the earlier boundary
        {{2, 2, 2, 2, 2, 2}, 3, {0, 2, 4, 6}},
    };
    for (const Case& c : cases) {
        const CBlockSplit split(c.sizes, c.blocks);
        EXPECT_EQ(Starts(split), c.starts);
    }
}

TEST(BlockSplit, RandomListsMatchThePlainScan) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    for (int round = 0; round < 2000; ++round) {
        const std::uint32_t count = 1 + random() % 12;
        const std::uint64_t largest = random() % 2 == 0 ? 5 : 1000000;
        Sizes sizes;
        for (std::uint32_t k = 0; k < count; ++k) sizes.push_back(random() % (largest + 1));
        for (std::uint32_t blocks = 1; blocks <= count; ++blocks) {
            const CBlockSplit split(sizes, blocks);
            ASSERT_EQ(Starts(split), ReferenceStarts(sizes, blocks)) << "round " << round;
            std::uint64_t total = 0;
            for (std::uint32_t b = 0; b < blocks; ++b) {
                ASSERT_LT(split.Begin(b), split.End(b));
                for (std::uint32_t p = split.Begin(b); p < split.End(b); ++p) {
                    ASSERT_EQ(split.BlockOf(p), b);
                    total += sizes[p];
                }
                std::uint64_t length = 0;
                for (std::uint32_t p = split.Begin(b); p < split.End(b); ++p) length += sizes[p];
                ASSERT_EQ(split.Length(b), length);
            }
            std::uint64_t all = 0;
            for (std::uint64_t size : sizes) all += size;
            ASSERT_EQ(total, all);
        }
    }
}

TEST(BlockSplit, TileHoldsItsCellsInBothDirections) {
    const CBlockSplit split({1, 1, 1, 1, 1}, 3);  // blocks {0, 1}, {2}, {3, 4}
    ASSERT_EQ(Starts(split), (std::vector<std::uint32_t>{0, 2, 3, 5}));
    EXPECT_TRUE(split.TileHolds(0, 2, 1, 4));
    EXPECT_TRUE(split.TileHolds(0, 2, 4, 1));
    EXPECT_FALSE(split.TileHolds(0, 2, 1, 2));
    EXPECT_TRUE(split.TileHolds(1, 1, 2, 2));
    // Over all tiles, every cell is held exactly once.
    for (std::uint32_t row = 0; row < 5; ++row) {
        for (std::uint32_t column = 0; column < 5; ++column) {
            int holders = 0;
            for (std::uint32_t i = 0; i < 3; ++i) {
                for (std::uint32_t j = i; j < 3; ++j) holders += split.TileHolds(i, j, row, column);
            }
            EXPECT_EQ(holders, 1) << row << " " << column;
        }
    }
}

TEST(BlockSplit, SmallestFittingNumberOfBlocks) {
    EXPECT_EQ(SmallestFittingBlocks({}, 10), 1u);
    EXPECT_EQ(SmallestFittingBlocks({4, 4, 4}, 12), 1u);
    EXPECT_EQ(SmallestFittingBlocks({4, 4, 4}, 11), 2u);
    EXPECT_EQ(SmallestFittingBlocks({4, 4, 4}, 4), 3u);
    EXPECT_EQ(SmallestFittingBlocks({4, 13, 4}, 12), 0u);
    EXPECT_EQ(SmallestFittingBlocks({2147483646ull, 2147483646ull}, 2147483646ull), 2u);

    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    for (int round = 0; round < 500; ++round) {
        Sizes sizes(1 + random() % 10);
        for (auto& size : sizes) size = random() % 100;
        const std::uint64_t limit = 1 + random() % 300;
        std::uint32_t expected = 0;
        for (std::uint32_t blocks = 1; blocks <= sizes.size() && expected == 0; ++blocks) {
            const CBlockSplit split(sizes, blocks);
            bool fits = true;
            for (std::uint32_t b = 0; b < blocks; ++b) fits = fits && split.Length(b) <= limit;
            if (fits) expected = blocks;
        }
        ASSERT_EQ(SmallestFittingBlocks(sizes, limit), expected) << "round " << round;
    }
}

}  // namespace
