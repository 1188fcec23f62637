// Difference cover tables: the stored and the first constructed cover, the lookups, and the
// promise the suffix sorter relies on (delta lands both positions in the cover).
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "reference/sorter/difference_cover.hpp"

namespace {

using Table = std::vector<std::uint32_t>;

TEST(DifferenceCover, Period32Tables) {
    const difference_cover dc(5);
    EXPECT_EQ(dc.period_log, 5u);
    EXPECT_EQ(dc.period_mask, 31);
    EXPECT_EQ(dc.cover_size, 7u);
    EXPECT_EQ(dc.cover, (Table{0, 1, 2, 3, 7, 11, 19}));
    Table rank{0, 1, 2, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6};
    rank.resize(32, 7);
    EXPECT_EQ(dc.rank_below, rank);
    EXPECT_EQ(dc.pair_base, (Table{0, 0, 0, 0, 3,  2,  1,  0,  3,  2, 1, 0, 7, 19, 19, 19,
                                   3, 2, 1, 0, 19, 11, 11, 11, 11, 7, 7, 7, 7, 3,  2,  1}));
    EXPECT_EQ(dc.delta(5, 18), 14u);
    EXPECT_EQ(dc.sample_count(33), 8u);
    EXPECT_EQ(dc.sample_count(0), 0u);
    EXPECT_EQ(dc.sample_count(101), 25u);
    // Sample positions are numbered 0, 1, 2, ... in increasing order.
    const Table samples{0, 1, 2, 3, 7, 11, 19, 32, 33, 34, 35, 39, 43, 51, 64};
    for (std::uint32_t i = 0; i < samples.size(); ++i) EXPECT_EQ(dc.sample_index(samples[i]), i);
}

TEST(DifferenceCover, Period512IsConstructed) {
    const difference_cover dc(9);
    EXPECT_EQ(dc.cover_size, 28u);
    EXPECT_EQ(dc.cover,
              (Table{0,   1,   2,   3,   4,   9,   18,  27,  36,  45,  64,  83,  102, 121,
                     140, 159, 178, 197, 216, 226, 236, 246, 256, 266, 267, 268, 269, 270}));
    EXPECT_EQ(dc.rank_below.size(), 512u);
    EXPECT_EQ(dc.pair_base.size(), 512u);
    // The larger constructed covers pass their own check too.
    for (unsigned log = 10; log <= 20; ++log) {
        EXPECT_NO_THROW(difference_cover{log}) << "period_log " << log;
    }
}

TEST(DifferenceCover, SmallestAndLargestStoredPeriods) {
    const difference_cover one(0);
    EXPECT_EQ(one.period_mask, 0);
    EXPECT_EQ(one.cover, Table{0});
    EXPECT_EQ(one.rank_below, Table{0});
    EXPECT_EQ(one.pair_base, Table{0});
    for (std::uint32_t p : {0u, 1u, 7u, 1000u}) EXPECT_EQ(one.sample_index(p), p);

    const difference_cover dc(8);
    EXPECT_EQ(dc.cover_size, 20u);
    EXPECT_EQ(dc.cover.back(), 219u);
}

TEST(DifferenceCover, RefusesPeriodsAbove30) {
    try {
        difference_cover dc(31);
        FAIL() << "period_log 31 was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "difference_cover: period_log 31 is above the largest supported 30");
    }
}

// For every pair of residues (and so every pair of positions) delta must land both on the
// cover; positions far apart and negative differences wrap like 32-bit integers.
TEST(DifferenceCover, DeltaLandsBothPositionsInTheCover) {
    for (unsigned log : {0u, 1u, 3u, 5u, 7u, 8u, 9u, 10u, 12u}) {
        SCOPED_TRACE(testing::Message() << "period_log " << log);
        const difference_cover dc(log);
        const std::uint32_t v = std::uint32_t{1} << log;
        std::vector<bool> in_cover(v, false);
        for (std::uint32_t x : dc.cover) in_cover[x] = true;
        const std::uint32_t offsets[] = {0, v * 1000, 0x7fff0000u & ~(v - 1)};
        for (std::uint32_t a = 0; a < v; ++a) {
            for (std::uint32_t b = 0; b < v; ++b) {
                const std::uint32_t base = offsets[(a + b) % 3];
                const auto pa = static_cast<std::int32_t>(base + a);
                const auto pb = static_cast<std::int32_t>(b);
                const std::uint32_t d = dc.delta(pa, pb);
                ASSERT_LT(d, v);
                ASSERT_TRUE(in_cover[(a + d) & (v - 1)] && in_cover[(b + d) & (v - 1)])
                    << "a=" << pa << " b=" << pb << " d=" << d;
            }
        }
    }
}

}  // namespace
