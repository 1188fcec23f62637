// String sorting of suffixes up to a depth limit: the worked cases with runs of one letter,
// the cutoff between partitioning and insertion, the limit 0, and random texts checked against
// a direct comparison of limited prefixes, including the marking of tied groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "reference/sorter/pivot_source.hpp"
#include "reference/sorter/string_sort.hpp"
#include "suffix_array/test_settings.hpp"

namespace {

using Text = std::vector<unsigned char>;
using Entries = std::vector<std::int32_t>;

// Sorts lists of suffix positions by at most a given number of bytes and checks both the order and
// the marks left on groups that still tie at that limit. Inputs are mostly the positions 0 to
// count - 1, shuffled or cut down for the random tests, and small cases compare against literal
// results. The random tests pass input and output to expect_sorted, which strips the marks with
// unmarked, rebuilds each compared prefix with limited_prefix and derives the expected groups from
// those. Tests that depend on pivot draws seed the shared pivot source first.
Entries iota_entries(std::int32_t count) {
    Entries e(count);
    std::iota(e.begin(), e.end(), 0);
    return e;
}

// A mark is the bitwise complement, not the negation, so that position 0 can carry one: ~0 is -1
// and ~7 is -8.
std::int32_t unmarked(std::int32_t e) { return e < 0 ? ~e : e; }

TEST(StringSort, HundredLettersTieBeyondThirtyOneBytes) {
    const Text text(100, 'A');
    Entries sa = iota_entries(100);
    suffix_mkqsort_noempty(text.begin(), text.end(), sa.begin(), sa.end(), 31,
                           mark_unsorted_group());
    // Suffix p has 100 - p letters. Positions 99 down to 70 have 1 to 30, fewer than the limit, so
    // they differ by length and the shorter sorts first. Positions 0 to 69 have at least 31 and
    // fill the other 70 slots as one tied group, marked only at its two ends.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(sa[i], 99 - i) << "at " << i;
    EXPECT_LT(sa[30], 0);
    EXPECT_LT(sa[99], 0);
    Entries tied;
    for (int i = 30; i < 100; ++i) {
        if (i != 30 && i != 99) {
            EXPECT_GE(sa[i], 0) << "at " << i;
        }
        tied.push_back(unmarked(sa[i]));
    }
    // The order inside the tied group is left open, so only its members are compared.
    std::sort(tied.begin(), tied.end());
    EXPECT_EQ(tied, iota_entries(70));
}

TEST(StringSort, InsertionKeepsTiedEntriesInInputOrder) {
    const Text text(10, 'A');
    Entries sa = iota_entries(11);  // 10 is the empty suffix
    suffix_mkqsort(text.begin(), text.end(), sa.begin(), sa.end(), 3, mark_unsorted_group());
    // Suffixes 10, 9 and 8 have 0, 1 and 2 letters and end before the limit of 3. Suffixes 0 to 7
    // all show AAA, so they keep their input order and the first and last of them are
    // complemented.
    EXPECT_EQ(sa, (Entries{10, 9, 8, ~0, 1, 2, 3, 4, 5, 6, ~7}));
}

TEST(StringSort, LimitZeroOnlyMarks) {
    const Text text{'C', 'B', 'A', 'D', 'A', 'B', 'C', 'D', 'A', 'B',
                    'C', 'D', 'A', 'B', 'C', 'D', 'A', 'B', 'C', 'D'};
    // Two entries stay below the cutoff for partitioning and twenty lie above it, so both paths
    // meet a limit of 0, where no byte is compared and all entries tie.
    for (const std::int32_t m : {2, 20}) {
        SCOPED_TRACE(testing::Message() << "entries=" << m);
        Entries sa = iota_entries(m);
        suffix_mkqsort(text.begin(), text.end(), sa.begin(), sa.end(), 0, do_nothing());
        EXPECT_EQ(sa, iota_entries(m));
        Entries expected = iota_entries(m);
        expected.front() = ~expected.front();
        expected.back() = ~expected.back();
        // The previous call left sa as it was, so the same positions are sorted again, this time
        // with marking.
        suffix_mkqsort(text.begin(), text.end(), sa.begin(), sa.end(), 0, mark_unsorted_group());
        EXPECT_EQ(sa, expected);
    }
}

TEST(StringSort, OnlyRangesAbove15EntriesDrawAPivot) {
    const Text text{'P', 'O', 'N', 'M', 'L', 'K', 'J', 'I', 'H', 'G', 'F', 'E', 'D', 'C', 'B', 'A'};
    struct Case {
        std::int32_t entries;
        int draws;
    };
    // After a sort that used k draws the source must deliver draws[k]. With 16 entries one
    // partition is enough: the first letters are all distinct, so each side has at most 15 entries
    // and goes to insertion without another draw.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{15, 0}, Case{16, 1}}) {
        SCOPED_TRACE(testing::Message() << "entries=" << c.entries);
        velmor::seed_pivots(7);
        std::vector<std::uint32_t> draws(3);
        for (std::uint32_t& d : draws) d = velmor::pivot_draw();
        velmor::seed_pivots(7);
        Entries sa = iota_entries(c.entries);
        // The text is cut to its last c.entries letters, so the positions count from there. The
        // letters fall towards A, which makes the sorted order the exact reverse of the positions.
        suffix_mkqsort_noempty(text.end() - c.entries, text.end(), sa.begin(), sa.end(), 31,
                               do_nothing());
        EXPECT_EQ(velmor::pivot_draw(), draws[c.draws]);
        Entries expected = iota_entries(c.entries);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(sa, expected);
    }
}

// The first min(remaining, limit) bytes of the suffix at text position p.
Text limited_prefix(const Text& text, std::int32_t p, std::int32_t limit) {
    const std::int32_t n = static_cast<std::int32_t>(text.size());
    // p may equal the text size, which gives the empty prefix of the empty suffix.
    return Text(text.begin() + p, text.begin() + p + std::min(n - p, limit));
}

// Checks the promises of the string sorters for entries sorted at `depth` under `limit`.
void expect_sorted(const Text& text, std::int32_t depth, std::int32_t limit, Entries input,
                   const Entries& output, bool marking) {
    const std::size_t m = output.size();
    Entries plain(m);
    std::transform(output.begin(), output.end(), plain.begin(), unmarked);
    std::sort(input.begin(), input.end());
    Entries sorted_plain = plain;
    std::sort(sorted_plain.begin(), sorted_plain.end());
    ASSERT_EQ(sorted_plain, input) << "entries lost or duplicated";

    std::vector<Text> prefix(m);
    // Entries count from depth, so the text position is entry + depth, and the limit also counts
    // from there: depth 2 and limit 3 compare bytes 2 to 4 of the suffix.
    for (std::size_t k = 0; k < m; ++k) prefix[k] = limited_prefix(text, plain[k] + depth, limit);
    auto ties = [&](std::size_t k) {  // entries k and k+1 tie at the limit
        // A prefix shorter than the limit stops at the end of the text, so its length alone
        // identifies the suffix; only full-length prefixes can tie. At limit 0 all prefixes are
        // empty and full-length, so everything ties, the empty suffix included.
        return prefix[k] == prefix[k + 1] && prefix[k].size() == static_cast<std::size_t>(limit);
    };
    for (std::size_t k = 0; k + 1 < m; ++k) {
        ASSERT_FALSE(prefix[k + 1] < prefix[k]) << "out of order at " << k;
    }
    for (std::size_t k = 0; k < m;) {
        std::size_t q = k;
        while (q + 1 < m && ties(q)) ++q;
        for (std::size_t t = k; t <= q; ++t) {
            // Only the ends of a group of two or more carry a mark: a pair has both entries
            // marked, and a single entry has none.
            const bool marked = marking && q > k && (t == k || t == q);
            EXPECT_EQ(output[t] < 0, marked) << "entry " << t << " of group " << k << ".." << q;
        }
        k = q + 1;
    }
}

Text random_text(std::mt19937& rng, std::size_t n, unsigned alphabet) {
    Text text(n);
    const bool periodic = rng() % 3 == 0;
    const std::size_t unit = 1 + rng() % 12;
    for (std::size_t i = 0; i < n; ++i) {
        // Repeating a unit of 1 to 12 bytes gives suffixes long common prefixes, which lead to
        // large tied groups at the limit.
        text[i] =
            periodic && i >= unit ? text[i - unit] : static_cast<unsigned char>(rng() % alphabet);
    }
    if (alphabet == 2) {  // the extreme byte values
        // 255 must sort after 0; a comparison of signed bytes would reverse them.
        for (auto& c : text) c = c ? 255 : 0;
    }
    return text;
}

TEST(StringSort, RandomTextsAgainstLimitedPrefixes) {
    const unsigned alphabets[] = {1, 2, 4, 256};
    for (unsigned seed = 1; seed <= 600; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed=" << seed);
        std::mt19937 rng(seed);
        velmor::seed_pivots(seed);
        const std::size_t n = 1 + rng() % 300;
        const Text text = random_text(rng, n, alphabets[rng() % 4]);
        const std::int32_t depth = static_cast<std::int32_t>(rng() % 3);
        const bool with_empty = rng() % 2 == 0;  // suffix_mkqsort may hold the empty suffix
        const bool marking = rng() % 2 == 0;
        const std::int32_t limit = static_cast<std::int32_t>((with_empty ? 0 : 1) + rng() % 40);

        // A random subset of the positions whose suffix is non-empty (or empty) at `depth`.
        const std::int32_t top = static_cast<std::int32_t>(n) - depth + (with_empty ? 1 : 0);
        // A short text can have no position left at this depth: n = 1 with depth 2 gives top = 0
        // even when the empty suffix counts. Leaving here also keeps text.begin() + depth within
        // the text.
        if (top < 1) continue;
        Entries input = iota_entries(top);
        std::shuffle(input.begin(), input.end(), rng);
        // At least one entry remains, and since the positions were shuffled first, the ones kept
        // are a random subset.
        input.resize(1 + rng() % top);

        Entries output = input;
        const auto str = text.begin() + depth;
        if (with_empty && marking) {
            suffix_mkqsort(str, text.end(), output.begin(), output.end(), limit,
                           mark_unsorted_group());
        } else if (with_empty) {
            suffix_mkqsort(str, text.end(), output.begin(), output.end(), limit, do_nothing());
        } else if (marking) {
            suffix_mkqsort_noempty(str, text.end(), output.begin(), output.end(), limit,
                                   mark_unsorted_group());
        } else {
            suffix_mkqsort_noempty(str, text.end(), output.begin(), output.end(), limit,
                                   do_nothing());
        }
        expect_sorted(text, depth, limit, input, output, marking);
    }
}

// The unsigned byte order under another type: with it the sorters take their plain loops, never
// the cached bytes, which the short forms use for every range of 16 to 16384 entries.
struct plain_byte_less {
    bool operator()(unsigned char a, unsigned char b) const { return a < b; }
};

TEST(StringSort, PlainLoopsAndCachedBytesAgainstLimitedPrefixes) {
    const std::uint32_t seed = test_seed();
    SCOPED_TRACE(testing::Message() << "VELMOR_TEST_SEED=" << seed);
    std::mt19937 rng(seed);
    const unsigned alphabets[] = {1, 2, 4, 256};
    for (int round = 0; round < 40; ++round) {
        // The first round is larger than any range sorted on cached bytes.
        const std::size_t n = round == 0 ? 70000 : 1 + rng() % 3000;
        const Text text = random_text(rng, n, alphabets[rng() % 4]);
        const bool with_empty = round % 2 == 0;
        const std::int32_t limit = static_cast<std::int32_t>(1 + rng() % 40);
        SCOPED_TRACE(testing::Message() << "round " << round << " n=" << n);
        Entries input = iota_entries(static_cast<std::int32_t>(n) + (with_empty ? 1 : 0));
        std::shuffle(input.begin(), input.end(), rng);
        // Both runs start from the same shuffled input, and each is held to the limited prefixes
        // instead of to the other, because the order within a tied group is not part of the
        // promise.
        for (const bool cached : {false, true}) {
            Entries output = input;
            if (with_empty && cached) {
                suffix_mkqsort(text.begin(), text.end(), output.begin(), output.end(), limit,
                               mark_unsorted_group());
            } else if (with_empty) {
                suffix_mkqsort(text.begin(), text.end(), output.begin(), output.end(), limit,
                               mark_unsorted_group(), plain_byte_less());
            } else if (cached) {
                suffix_mkqsort_noempty(text.begin(), text.end(), output.begin(), output.end(),
                                       limit, mark_unsorted_group());
            } else {
                suffix_mkqsort_noempty(text.begin(), text.end(), output.begin(), output.end(),
                                       limit, mark_unsorted_group(), plain_byte_less());
            }
            expect_sorted(text, 0, limit, input, output, true);
        }
    }
}

}  // namespace
