// The per-row side of the estimator: which positions start a maximal match reaching the floor,
// and the floor itself.
#include "models/anchors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "models/chance_floor.hpp"

namespace {

TEST(Anchors, MaximalStartsAreTheMatchesNotExtendedToTheLeft) {
    // Matches of 5 at 0 (then its tails 4, 3), a new one of 6 at 3 (it outgrows the tail),
    // its tails, a "#" (0), one of 2 below the floor, one of 4 at 12.
    const std::vector<std::uint32_t> lengths = {5, 4, 3, 6, 5, 4, 3, 2, 1, 0, 2, 1, 4, 3};
    EXPECT_EQ(models::MaximalStarts(lengths.data(), lengths.size(), 3),
              (std::vector<std::uint32_t>{0, 3, 12}));
    EXPECT_EQ(models::MaximalStarts(lengths.data(), lengths.size(), 1),
              (std::vector<std::uint32_t>{0, 3, 10, 12}));
    EXPECT_TRUE(models::MaximalStarts(lengths.data(), 0, 1).empty());
}

TEST(Anchors, FloorIsChanceLengthAndMargin) {
    // K = ln m / ln(1/q): 2^20 starting points of uniform letters give K = 10.
    EXPECT_NEAR(models::ChanceLength(1u << 20, 0.25), 10.0, 1e-9);
    EXPECT_EQ(models::AnchorFloor(1u << 20, 0.25), 14u);
    EXPECT_EQ(models::AnchorFloor(1u << 20, 0.25, 0.5), 11u);
    EXPECT_EQ(models::AnchorFloor(1, 0.25), static_cast<std::uint32_t>(models::kFloorMargin));
    const unsigned char text[] = "AACCGGTTAAaa#NNu";
    const models::Composition counts = models::CompositionOf(text, sizeof text - 1);
    EXPECT_EQ(counts, (models::Composition{6, 2, 2, 3}));
    EXPECT_NEAR(models::AgreementChance(counts, counts), (36.0 + 4 + 4 + 9) / 169, 1e-12);
    EXPECT_EQ(models::AgreementChance(counts, models::Composition{}), 0.25);
}

}  // namespace
