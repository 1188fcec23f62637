// Whole suffix arrays: the size check, the sample of the difference cover, fixed texts, and
// many random, periodic and highly repetitive texts checked against a plain sort of positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "reference/sorter/construct_suffix_array.hpp"
#include "suffix_array/test_settings.hpp"
#include "suffix_array_oracle.hpp"

namespace {

using Text = std::vector<unsigned char>;
using Entries = std::vector<std::int32_t>;

Entries reference_suffix_array(const Text& text) { return velmor_test::ReferenceSuffixArray(text); }

// Sizes the result to the text, as the construction refuses any other size. The entries start at
// 0, so an entry left unwritten would show up as a wrong or repeated position in the comparisons.
Entries build(const Text& text, unsigned threads = 1) {
    Entries sa(text.size(), 0);
    construct_suffix_array(text.begin(), text.end(), sa.begin(), sa.end(), threads);
    return sa;
}

// One entry too few and one too many for 40 characters. The array is filled with 7 beforehand, so
// the last check notices a write made before the exception.
TEST(ConstructSuffixArray, SizeMismatchIsRefusedBeforeWriting) {
    const Text text(40, 'A');
    for (const std::size_t size : {39u, 41u}) {
        Entries sa(size, 7);
        try {
            construct_suffix_array(text.begin(), text.end(), sa.begin(), sa.end());
            // Records the failure without leaving the test, so the array is still compared and the
            // other size still runs.
            ADD_FAILURE() << "no exception for size " << size;
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), "construct_suffix_array: suffix array size " +
                                                 std::to_string(size) +
                                                 " is different from string length 40");
        }
        EXPECT_EQ(sa, Entries(size, 7));
    }
}

// A sample holds the positions from 0 to n inclusive whose residue modulo 32 is in the cover {0,
// 1, 2, 3, 7, 11, 19}. Position n, the empty suffix, counts too: n = 32 gives the seven residues
// plus 32 itself, eight entries.
TEST(ConstructSuffixArray, SamplePositions) {
    const difference_cover cover(5);
    struct Case {
        std::int64_t n;
        Entries expected;
    };
    const Case cases[] = {
        {32, {0, 1, 2, 3, 7, 11, 19, 32}},
        {34, {0, 1, 2, 3, 7, 11, 19, 32, 33, 34}},
    };
    for (const Case& c : cases) {
        Entries sa(c.n, -1);
        const auto written =
            construct_suffix_array_detail::fill_sample(sa.begin(), c.n, c.n, cover);
        EXPECT_EQ(written, static_cast<std::int64_t>(c.expected.size()));
        // sample_count takes an exclusive bound, hence n + 1 to take in position n.
        EXPECT_EQ(written, cover.sample_count(static_cast<std::uint32_t>(c.n + 1)));
        EXPECT_EQ(Entries(sa.begin(), sa.begin() + written), c.expected);
    }
    Entries sa(100);
    // Three full periods give 21 positions, then 96 to 99 add four; 100 has residue 4 and stays
    // out.
    EXPECT_EQ(construct_suffix_array_detail::fill_sample(sa.begin(), 100, 100, cover), 25);
}

TEST(ConstructSuffixArray, FixedTexts) {
    struct Case {
        std::string text;
        Entries expected;
    };
    Entries descending(1000);
    // Of two runs of the same letter the shorter sorts first, so the order is 999 down to 0;
    // filling through reverse iterators puts 0 in the last entry.
    std::iota(descending.rbegin(), descending.rend(), 0);
    const Case cases[] = {
        {"", {}},
        {"A", {0}},
        {"banana", {5, 3, 1, 0, 4, 2}},
        {std::string(1000, 'A'), descending},
        {std::string("\xff\x00\xe9Z\x00\xff", 6), {1, 4, 3, 2, 5, 0}},
    };
    for (const Case& c : cases) {
        const Text text(c.text.begin(), c.text.end());
        EXPECT_EQ(build(text), c.expected) << "length " << text.size();
    }
}

enum class Shape { random, periodic, point_changes, one_byte, extremes };

// Alphabets below 256 are consecutive letters from 'A', so 4 means A to D. The shapes one_byte and
// extremes ignore the alphabet.
Text make_text(std::mt19937& rng, std::size_t n, unsigned alphabet, Shape shape) {
    Text text(n);
    auto symbol = [&] {
        return static_cast<unsigned char>(alphabet == 256 ? rng() % 256 : 'A' + rng() % alphabet);
    };
    // Drawn for every shape, used by the periodic ones only. A text no longer than the unit has no
    // repeat and is plain random.
    const std::size_t unit = 1 + rng() % 70;
    for (std::size_t i = 0; i < n; ++i) {
        switch (shape) {
            case Shape::random:
                text[i] = symbol();
                break;
            case Shape::periodic:
            case Shape::point_changes:
                text[i] = i < unit ? symbol() : text[i - unit];
                break;
            case Shape::one_byte:
                text[i] = 'A';
                break;
            case Shape::extremes:
                text[i] = rng() % 2 ? 255 : 0;
                break;
        }
    }
    // Changes go in after the fill, since earlier ones would be copied into every later period.
    // The check on n avoids a remainder by zero.
    if (shape == Shape::point_changes && n > 0) {
        for (int k = 0; k < 3; ++k) text[rng() % n] = symbol();
    }
    return text;
}

TEST(ConstructSuffixArray, RandomTextsMatchAPlainSort) {
    const std::size_t fixed_lengths[] = {0, 1, 2, 31, 32, 33, 63, 64, 65, 100, 1000, 3000};
    const unsigned alphabets[] = {1, 2, 4, 20, 256};
    const Shape shapes[] = {Shape::random, Shape::periodic, Shape::point_changes, Shape::one_byte,
                            Shape::extremes};
    unsigned seed = 0;
    for (const Shape shape : shapes) {
        for (const unsigned alphabet : alphabets) {
            // These shapes ignore the alphabet, so one pass is enough.
            if ((shape == Shape::one_byte || shape == Shape::extremes) && alphabet != 4) continue;
            for (int round = 0; round < 16; ++round) {
                ++seed;
                std::mt19937 rng(seed);
                // Twelve fixed lengths, several on either side of 32 and 64, then three random
                // ones up to 500 and one up to 2500.
                const std::size_t n =
                    round < 12 ? fixed_lengths[round] : 1 + rng() % (round < 15 ? 500 : 2500);
                SCOPED_TRACE(testing::Message()
                             << "seed=" << seed << " n=" << n << " alphabet=" << alphabet);
                const Text text = make_text(rng, n, alphabet, shape);
                ASSERT_EQ(build(text), reference_suffix_array(text));
            }
        }
    }
}

// The parallel paths (tasks above a split of 16 entries, partitions block by block above 256
// entries on all threads, doubling in stretches, on several threads) against the plain sort,
// and the same array from the same split on one thread, and on one thread with the default split.
TEST(ConstructSuffixArray, ParallelPathsOnSmallTexts) {
    const std::uint32_t seed = test_seed();
    SCOPED_TRACE(testing::Message() << "VELMOR_TEST_SEED=" << seed);
    std::mt19937 rng(seed);
    const Shape shapes[] = {Shape::random, Shape::periodic, Shape::point_changes, Shape::one_byte,
                            Shape::extremes};
    const unsigned alphabets[] = {1, 2, 4, 20, 256};
    for (int round = 0; round < 200; ++round) {
        const std::size_t n = rng() % (round % 10 == 0 ? 20000 : 1500);
        const unsigned alphabet = alphabets[rng() % 5];
        const Text text = make_text(rng, n, alphabet, shapes[rng() % 5]);
        SCOPED_TRACE(testing::Message() << "round " << round << " n=" << n);
        // Each settings object lives only within its braces, so it is destroyed before the next
        // build begins.
        Entries many;
        {
            const parallel_settings forced(forced_threads, forced_split);
            many = build(text, forced.threads);
        }
        Entries one_forced;
        {
            const parallel_settings forced(1, forced_split);
            one_forced = build(text, forced.threads);
        }
        // Comparing at equal split first separates the causes: a failure here points to the thread
        // count, one at the next comparison to the split.
        ASSERT_EQ(many, one_forced);
        Entries one;
        {
            const parallel_settings plain(1, 0);
            one = build(text, plain.threads);
        }
        ASSERT_EQ(many, one);
        // The builds could agree on the same wrong order, so an independent sort has the last
        // word.
        ASSERT_EQ(many, reference_suffix_array(text));
    }
}

// Long enough for the partitions that prefetch and for tied groups of every size. The repetitive
// text is too slow for the plain sort; the closing check of the construction vouches for it.
TEST(ConstructSuffixArray, LongTexts) {
    std::mt19937 rng(20);
    const Text random = make_text(rng, 100000, 4, Shape::random);
    EXPECT_EQ(build(random), reference_suffix_array(random));
    Text repetitive(100000);
    for (std::size_t i = 0; i < repetitive.size(); ++i) {
        repetitive[i] = i < 3000 ? "ACGT"[rng() % 4] : repetitive[i - 3000];
    }
    // 'N' occurs nowhere else, so each hit really breaks the 3000-byte period.
    for (int k = 0; k < 30; ++k) repetitive[rng() % repetitive.size()] = 'N';
    EXPECT_NO_THROW(build(repetitive));
}

}  // namespace
