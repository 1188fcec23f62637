// The segment estimator against pairs of known divergence: random texts with planted
// substitutions, cut into contigs or not, unrelated texts, and the symmetry of the pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "models/distance_estimate.hpp"
#include "planted_pair.hpp"
#include "test_seed.hpp"

namespace {

using models_test::CPlantedPair;

constexpr std::size_t kLength = 30000;

// Places k "#" at random positions: the text in contigs.
std::string CutInto(std::mt19937& rng, std::string s, int cuts) {
    for (int c = 0; c < cuts; ++c) s.insert(rng() % s.size(), "#");
    return s;
}

TEST(SegmentEstimate, FindsThePlantedShare) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 rng(seed);
    for (double p : {0.003, 0.03, 0.1, 0.2}) {
        SCOPED_TRACE("p " + std::to_string(p));
        const std::string a = models_test::RandomDna(rng, kLength);
        std::string b = a;
        const double planted =
            static_cast<double>(models_test::Substitute(rng, b, p)) / static_cast<double>(kLength);
        // B holds A on its reverse strand for the middle third.
        models_test::Reverse(b, kLength / 3, 2 * kLength / 3);
        const CPlantedPair pair(a, b);
        // Anchors at every maximal match, or at every 8th position.
        for (std::uint32_t step : {0u, 8u}) {
            SCOPED_TRACE("step " + std::to_string(step));
            const models::Estimate e = models::EstimateOf(pair.Tally(step));
            ASSERT_TRUE(e.estimable);
            EXPECT_NEAR(e.p, planted, 4 * e.se + 1e-4);
            EXPECT_NEAR(e.jc, models::JukesCantor(planted), 4 * e.jcSe + 1e-4);
            EXPECT_GT(e.fraction, 0.9);
            EXPECT_LE(e.fraction, 1.0);
        }
    }
}

TEST(SegmentEstimate, CutsAreCensoredNotSubstitutions) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 rng(seed);
    // A clone cut into contigs, every other one reverse-complemented: nothing differs, and
    // every match ends at a cut.
    const std::string b = models_test::RandomDna(rng, kLength);
    std::string clone = CutInto(rng, b, 12);
    for (std::size_t from = 0, piece = 0; from < clone.size(); ++piece) {
        const std::size_t to = std::min(clone.find('#', from), clone.size());
        if (piece % 2) models_test::Reverse(clone, from, to);
        from = to + 1;
    }
    const models::DirectionTally tally = CPlantedPair(clone, b).Tally();
    const models::Estimate e = models::EstimateOf(tally);
    ASSERT_TRUE(e.estimable);
    EXPECT_EQ(models::TotalOf(tally).mismatches, 0u);
    EXPECT_EQ(e.p, 0.0);
    EXPECT_GT(e.fraction, 0.99);
    // The same cut into a diverged pair moves the estimate within its noise, either way round.
    std::string a = b;
    const double planted = models_test::Substitute(rng, a, 0.02) / static_cast<double>(kLength);
    const std::string cutA = CutInto(rng, a, 20);
    const models::Estimate whole = models::EstimateOf(CPlantedPair(a, b).Tally());
    const models::Estimate cut = models::EstimateOf(CPlantedPair(cutA, b).Tally());
    const models::Estimate cutB = models::EstimateOf(CPlantedPair(b, cutA).Tally());
    ASSERT_TRUE(whole.estimable && cut.estimable && cutB.estimable);
    EXPECT_NEAR(cut.p, whole.p, 3 * whole.se);
    EXPECT_NEAR(cutB.p, whole.p, 3 * whole.se);
    EXPECT_NEAR(whole.p, planted, 4 * whole.se);
}

TEST(SegmentEstimate, UnrelatedTextsAreNotEstimable) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 rng(seed);
    const std::string a = models_test::RandomDna(rng, kLength);
    const std::string b = models_test::RandomDna(rng, kLength);
    const models::Estimate e =
        models::SymmetricEstimate(CPlantedPair(a, b).Tally(), CPlantedPair(b, a).Tally());
    EXPECT_FALSE(e.estimable);
    EXPECT_TRUE(std::isnan(e.p));
    EXPECT_TRUE(std::isnan(e.jc));
    // Chance anchors a few letters apart on near diagonals may pass for an indel now and then.
    EXPECT_LT(e.fraction, 0.03);
}

TEST(SegmentEstimate, JukesCantorSaturates) {
    EXPECT_EQ(models::JukesCantor(0), 0.0);
    EXPECT_NEAR(models::JukesCantor(0.1), 0.107326, 1e-6);
    EXPECT_TRUE(std::isnan(models::JukesCantor(0.75)));
    EXPECT_TRUE(std::isnan(models::JukesCantor(0.9)));
    EXPECT_TRUE(std::isnan(models::JukesCantor(std::nan(""))));
    // Blocks at saturation leave p finite but give no distance.
    models::DirectionTally saturated;
    saturated.letters = 1000;
    saturated.blocks.assign(4, models::BlockCounts{300, 240, 3});
    const models::Estimate e = models::EstimateOf(saturated);
    EXPECT_TRUE(e.estimable);
    EXPECT_DOUBLE_EQ(e.p, 0.8);
    EXPECT_TRUE(std::isnan(e.jc));
}

TEST(SegmentEstimate, PairIsSymmetric) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 rng(seed);
    const std::string a = models_test::RandomDna(rng, kLength);
    std::string b = CutInto(rng, a, 5);
    models_test::Substitute(rng, b, 0.05);
    const models::DirectionTally ab = CPlantedPair(a, b).Tally(), ba = CPlantedPair(b, a).Tally();
    const models::Estimate one = models::SymmetricEstimate(ab, ba);
    const models::Estimate other = models::SymmetricEstimate(ba, ab);
    ASSERT_TRUE(one.estimable);
    EXPECT_EQ(one.p, other.p);
    EXPECT_EQ(one.jc, other.jc);
    EXPECT_EQ(one.se, other.se);
    EXPECT_EQ(one.jcSe, other.jcSe);
    EXPECT_EQ(one.matches, other.matches);
    EXPECT_EQ(one.fraction, models::EstimateOf(ab).fraction);
    EXPECT_EQ(other.fraction, models::EstimateOf(ba).fraction);
}

}  // namespace
