// Pivot choice and three-way partitioning: how many values a pivot choice draws and which entry
// it returns, the median rule, and the partition contract on random and edge-case ranges, by the
// exchange loop and block by block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "reference/sorter/block_partition.hpp"
#include "reference/sorter/doubling_sort.hpp"
#include "reference/sorter/partition.hpp"
#include "reference/sorter/pivot_source.hpp"
#include "reference/sorter/string_sort.hpp"
#include "suffix_array/test_settings.hpp"

namespace {

// Exercises pivot selection and three-way partitioning through key functors: identity makes an
// entry its own key, while char_access and isa_access look the key up in a text or a rank array.
// Seeding the pivot source twice with the same seed replays its draws, so a test can predict which
// positions a pivot choice sampled. The randomized partition tests work on a copy and hand the
// state before, the result and the returned bounds, as offsets, to expect_partitioned. Where keys
// differ from entries, the keys go through that check and same_entries compares the entries
// separately.
struct identity {
    std::int32_t operator()(std::int32_t x) const { return x; }
};

using Entries = std::vector<std::int32_t>;

// The index a draw maps to in a range of m entries.
std::ptrdiff_t scaled(std::uint32_t draw, std::ptrdiff_t m) {
    // Scaling goes through velmor::scale_draw itself, so the test pins down which draws are used
    // and leaves the scaling formula out of it.
    return static_cast<std::ptrdiff_t>(velmor::scale_draw(draw, static_cast<std::uint64_t>(m)));
}

TEST(RandomPivot, DrawsOnceUpTo50EntriesAndThreeTimesAbove) {
    // 50 and 51 sit on either side of the switch from one draw to three.
    for (const std::ptrdiff_t m : {1, 2, 50, 51, 1000, 40000}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << "m=" << m << " seed=" << seed);
            Entries entries(m);
            // The values run down from m to 1 and are all distinct, so equal keys among the three
            // samples arise only when two draws land on the same position.
            for (std::ptrdiff_t i = 0; i < m; ++i) entries[i] = static_cast<std::int32_t>(m - i);

            // Record the stream one value further than the largest expected use, then reseed so
            // that random_pivot sees the same values from the start.
            velmor::seed_pivots(seed);
            const std::uint32_t d1 = velmor::pivot_draw();
            const std::uint32_t d2 = velmor::pivot_draw();
            const std::uint32_t d3 = velmor::pivot_draw();
            const std::uint32_t d4 = velmor::pivot_draw();

            velmor::seed_pivots(seed);
            const auto pivot =
                random_pivot(entries.begin(), entries.end(), std::less<std::int32_t>(), identity());
            // The value that comes next tells how many were consumed: d2 after one draw, d4 after
            // three.
            const std::uint32_t next = velmor::pivot_draw();
            if (m <= 50) {
                EXPECT_EQ(pivot - entries.begin(), scaled(d1, m));
                EXPECT_EQ(next, d2);
            } else {
                const auto b = entries.begin();
                const auto median =
                    iter_median3(b + scaled(d1, m), b + scaled(d2, m), b + scaled(d3, m),
                                 std::less<std::int32_t>(), identity());
                EXPECT_EQ(pivot, median);
                EXPECT_EQ(next, d4);
            }
        }
    }
}

TEST(IterMedian3, ReturnsTheMedianByTheRule) {
    struct Case {
        Entries keys;  // keys of x, y, z
        int expected;  // 0 = x, 1 = y, 2 = z
    };
    // With two equal keys the median value sits at two positions, and the rule settles which one
    // is returned: {1, 1, 2} gives x, {2, 1, 1} gives y and {1, 2, 1} gives x, the earlier one
    // each time. Three equal keys give y.
    const Case cases[] = {
        {{1, 1, 1}, 1}, {{1, 3, 2}, 2}, {{2, 1, 3}, 0}, {{1, 2, 3}, 1}, {{3, 2, 1}, 1},
        {{2, 3, 1}, 0}, {{3, 1, 2}, 2}, {{1, 1, 2}, 0}, {{2, 1, 1}, 1}, {{1, 2, 1}, 0},
    };
    for (const Case& c : cases) {
        Entries keys = c.keys;
        const auto b = keys.begin();
        const auto got = iter_median3(b, b + 1, b + 2, std::less<std::int32_t>(), identity());
        EXPECT_EQ(got - b, c.expected) << keys[0] << " " << keys[1] << " " << keys[2];
    }
}

// The parameters are taken by value because sorting would otherwise destroy the arrangement the
// caller is still checking.
bool same_entries(Entries a, Entries b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Checks (lt, gt) against the partition contract and that the entries are a permutation.
void expect_partitioned(const Entries& before, const Entries& after, std::size_t lt, std::size_t gt,
                        std::int32_t v) {
    ASSERT_LE(lt, gt);
    // v is the key of an entry in the range, so the equal part [lt, gt) must hold at least that
    // entry; an empty one would mean wrong bounds.
    ASSERT_LT(lt, gt) << "the pivot itself is equal";
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (k < lt) {
            EXPECT_LT(after[k], v) << "at " << k;
        } else if (k < gt) {
            EXPECT_EQ(after[k], v) << "at " << k;
        } else {
            EXPECT_GT(after[k], v) << "at " << k;
        }
    }
    // When the arguments are keys, this shows only that the keys were permuted. An entry replaced
    // by another with the same key would pass, which is why callers with separate keys also
    // compare the entries.
    EXPECT_TRUE(same_entries(before, after));
}

TEST(TernaryPartition, EdgeCases) {
    struct Case {
        Entries entries;
        std::size_t pivot;
        Entries expected;
        std::size_t lt, gt;
    };
    // These cases fix the exact arrangement and not just the contract: {3, 1, 2} must become {2,
    // 1, 3}, although {1, 2, 3} would be partitioned just as well. In the last case one entry is
    // smaller and three are equal, so the equal part runs from 1 to 1 + 3 = 4.
    const Case cases[] = {
        {{5, 5, 5, 5}, 2, {5, 5, 5, 5}, 0, 4},  // all equal to the pivot
        {{9, 4}, 0, {4, 9}, 1, 2},              // pivot first and larger: swapped
        {{4, 9}, 0, {4, 9}, 0, 1},              // pivot first and smaller
        {{4, 9}, 1, {4, 9}, 1, 2},              // pivot last and larger
        {{3, 1, 2}, 0, {2, 1, 3}, 2, 3},        // pivot the largest
        {{1, 3, 2}, 0, {1, 3, 2}, 0, 1},        // pivot the smallest
        {{2, 2, 1, 3, 2}, 0, {1, 2, 2, 2, 3}, 1, 4},
    };
    for (const Case& c : cases) {
        Entries entries = c.entries;
        const auto b = entries.begin();
        const auto parts =
            ternary_partition(b, entries.end(), b + c.pivot, std::less<std::int32_t>(), identity());
        EXPECT_EQ(entries, c.expected);
        EXPECT_EQ(parts.first - b, static_cast<std::ptrdiff_t>(c.lt));
        EXPECT_EQ(parts.second - b, static_cast<std::ptrdiff_t>(c.gt));
    }
}

TEST(TernaryPartition, RandomRangesMeetTheContract) {
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed=" << seed);
        std::mt19937 rng(seed);
        const std::size_t m = 2 + rng() % 60;
        // With up to 8 values for up to 61 entries duplicates are common, and a single value makes
        // the whole range equal to the pivot.
        const std::int32_t values = 1 + static_cast<std::int32_t>(rng() % 8);
        Entries entries(m);
        for (auto& e : entries) e = static_cast<std::int32_t>(rng() % values);
        const Entries before = entries;
        const std::size_t pivot = rng() % m;
        // Read the pivot value before partitioning, since the entries move and position pivot may
        // hold something else afterwards.
        const std::int32_t v = entries[pivot];
        const auto b = entries.begin();
        const auto parts =
            ternary_partition(b, entries.end(), b + pivot, std::less<std::int32_t>(), identity());
        expect_partitioned(before, entries, parts.first - b, parts.second - b, v);
    }
}

// Ranges above 65536 entries take the scans that prefetch keys ahead; they must split the same
// way, with the keys of the sorters (bytes of a text, ranks of successors).
TEST(TernaryPartition, LargeRangesWithTheSortersKeys) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed=" << seed);
        std::mt19937 rng(seed);
        const std::size_t m = 65536 + 1 + rng() % 5000;
        // Entries go up to m - 1 and the accessors below start at offsets 2 and 3, so the furthest
        // read is element m + 2, the last of m + 3.
        std::vector<unsigned char> text(m + 3);
        // Seed 1 fills the text with one byte value, so the scans meet no smaller or greater key
        // in the whole range; the other seeds use four values.
        for (auto& c : text) c = static_cast<unsigned char>(rng() % (seed == 1 ? 1 : 4));
        Entries ranks(m + 3);
        for (auto& r : ranks) r = static_cast<std::int32_t>(rng() % 5);
        Entries entries(m);
        std::iota(entries.begin(), entries.end(), 0);
        std::shuffle(entries.begin(), entries.end(), rng);
        const std::size_t pivot = rng() % m;

        Entries by_byte = entries;
        const char_access<std::vector<unsigned char>::const_iterator> byte(text.cbegin() + 2);
        auto b = by_byte.begin();
        auto parts = ternary_partition(b, by_byte.end(), b + pivot, unsigned_byte_less(), byte);
        Entries keys_before(m), keys_after(m);
        for (std::size_t k = 0; k < m; ++k) keys_before[k] = byte(entries[k]);
        for (std::size_t k = 0; k < m; ++k) keys_after[k] = byte(by_byte[k]);
        expect_partitioned(keys_before, keys_after, parts.first - b, parts.second - b,
                           byte(entries[pivot]));
        EXPECT_TRUE(same_entries(entries, by_byte));

        // Start again from the shuffled entries, so that b + pivot names the same entry as in the
        // run by bytes.
        Entries by_rank = entries;
        const isa_access<Entries::const_iterator> rank(ranks.cbegin() + 3);
        b = by_rank.begin();
        parts = ternary_partition(b, by_rank.end(), b + pivot, std::less<std::int32_t>(), rank);
        for (std::size_t k = 0; k < m; ++k) keys_before[k] = rank(entries[k]);
        for (std::size_t k = 0; k < m; ++k) keys_after[k] = rank(by_rank[k]);
        expect_partitioned(keys_before, keys_after, parts.first - b, parts.second - b,
                           rank(entries[pivot]));
        EXPECT_TRUE(same_entries(entries, by_rank));
    }
}

// Block by block, with blocks from one entry to more than the range: the contract, and the very
// same arrangement on one thread and on several.
TEST(BlockTernaryPartition, MeetsTheContractAlikeOnOneAndManyThreads) {
    const std::uint32_t seed = test_seed();
    SCOPED_TRACE(testing::Message() << "VELMOR_TEST_SEED=" << seed);
    std::mt19937 rng(seed);
    const std::ptrdiff_t blocks[] = {1, 2, 7, 16, 100, 5000};
    for (int round = 0; round < 300; ++round) {
        const std::size_t m = 2 + rng() % (round % 10 == 0 ? 20000 : 400);
        const std::ptrdiff_t block = blocks[rng() % 6];
        const unsigned values = 1 + rng() % (round % 3 == 0 ? 256 : 4);
        SCOPED_TRACE(testing::Message() << "round " << round << " m=" << m << " block=" << block);
        std::vector<unsigned char> text(m);
        // Counting down from 255 gives even small alphabets the high bit, as 252 to 255 for four
        // values, so a key read as a signed char would not match v. With 256 values the bytes
        // cover both halves of the range.
        for (auto& c : text) c = static_cast<unsigned char>(255 - rng() % values);
        Entries entries(m);
        std::iota(entries.begin(), entries.end(), 0);
        std::shuffle(entries.begin(), entries.end(), rng);
        const char_access<std::vector<unsigned char>::const_iterator> byte(text.cbegin());
        // This partition takes the pivot as a key value, not as a position. Drawing it from an
        // existing entry keeps the equal part non-empty, as expect_partitioned requires.
        const unsigned v = byte(entries[rng() % m]);

        Entries one = entries;
        const auto parts = block_ternary_partition(one.begin(), one.end(), v, byte, block, 1);
        Entries keys_before(m), keys_after(m);
        for (std::size_t k = 0; k < m; ++k) keys_before[k] = byte(entries[k]);
        for (std::size_t k = 0; k < m; ++k) keys_after[k] = byte(one[k]);
        expect_partitioned(keys_before, keys_after, parts.first - one.begin(),
                           parts.second - one.begin(), static_cast<std::int32_t>(v));
        EXPECT_TRUE(same_entries(entries, one));

        Entries many = entries;
        const auto many_parts =
            block_ternary_partition(many.begin(), many.end(), v, byte, block, forced_threads);
        // Comparing whole arrangements is stricter than the contract: the order inside each part
        // may depend on the block size but not on the thread count. Equality also carries over the
        // checks already made on one, so they are not repeated.
        EXPECT_EQ(many, one);
        EXPECT_EQ(many_parts.first - many.begin(), parts.first - one.begin());
        EXPECT_EQ(many_parts.second - many.begin(), parts.second - one.begin());
    }
}

}  // namespace
