// The tally as a function of its anchors alone: the same set in any order, with tails of one
// match and N runs to bridge, gives the same counts in every block.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "planted_pair.hpp"
#include "test_seed.hpp"

namespace {

void ExpectSameTally(const models::DirectionTally& x, const models::DirectionTally& y) {
    EXPECT_EQ(x.letters, y.letters);
    EXPECT_EQ(x.aligned, y.aligned);
    ASSERT_EQ(x.blocks.size(), y.blocks.size());
    for (std::size_t k = 0; k < x.blocks.size(); ++k) {
        EXPECT_EQ(x.blocks[k].sites, y.blocks[k].sites) << "block " << k;
        EXPECT_EQ(x.blocks[k].mismatches, y.blocks[k].mismatches) << "block " << k;
        EXPECT_EQ(x.blocks[k].units, y.blocks[k].units) << "block " << k;
    }
}

TEST(SegmentTally, AnchorsInAnyOrderGiveOneTally) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 rng(seed);
    const std::string a = models_test::RandomDna(rng, 20000);
    std::string b = a;
    models_test::Substitute(rng, b, 0.03);
    models_test::Reverse(b, 6000, 9000);
    // N runs (seen as "#") on either side hide letters that the chains bridge.
    std::string hiddenInA = a;
    for (std::size_t at : {2000u, 11000u, 15500u}) {
        b.replace(at, 40, std::string(40, '#'));
        hiddenInA.replace(at + 700, 25, std::string(25, '#'));
    }
    for (const std::string& rowText : {a, hiddenInA}) {
        const models_test::CPlantedPair pair(rowText, b);
        for (std::uint32_t step : {0u, 8u}) {
            SCOPED_TRACE("step " + std::to_string(step));
            std::vector<models::Anchor> anchors = pair.Anchors(step);
            ASSERT_GT(anchors.size(), 100u);
            const models::DirectionTally inOrder = pair.TallyOf(anchors);
            EXPECT_GT(inOrder.aligned, 18000u);
            std::shuffle(anchors.begin(), anchors.end(), rng);
            ExpectSameTally(pair.TallyOf(anchors), inOrder);
            std::reverse(anchors.begin(), anchors.end());
            ExpectSameTally(pair.TallyOf(anchors), inOrder);
        }
    }
}

}  // namespace

namespace {

// The counts by stride against a plain count, on texts of every length around a stride and with
// runs of "#", over random ranges and the ranges that meet the strides' ends.
TEST(LetterIndex, CountsEveryRangeAsAPlainCount) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 rng(seed);
    const std::uint32_t stride = models::kLetterStride;
    for (std::uint32_t size : {0u, 1u, stride - 1, stride, stride + 1, 3 * stride, 5000u}) {
        std::string t = models_test::RandomDna(rng, size);
        for (std::uint32_t run = 0; size > 0 && run < 6; ++run) {
            const std::uint32_t at = rng() % size;
            const std::uint32_t length = std::min<std::uint32_t>(1 + rng() % 40, size - at);
            t.replace(at, length, std::string(length, '#'));
        }
        const models::Text text = models_test::TextOf(t);
        const models::CLetterIndex index(text);
        auto plain = [&](std::uint32_t from, std::uint32_t to) {
            return static_cast<std::uint64_t>(
                std::count_if(t.begin() + from, t.begin() + to, [](char c) { return c != '#'; }));
        };
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges{{0, size}};
        for (std::uint32_t k = 0; k <= size; k += stride) {
            ranges.emplace_back(k, size);
            ranges.emplace_back(0, k);
        }
        for (int r = 0; r < 200 && size > 0; ++r) {
            const std::uint32_t from = rng() % (size + 1);
            ranges.emplace_back(from, from + rng() % (size - from + 1));
        }
        for (const auto& [from, to] : ranges)
            ASSERT_EQ(index.Letters(from, to), plain(from, to))
                << "size " << size << ", [" << from << ", " << to << ")";
    }
}

}  // namespace
