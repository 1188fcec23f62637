// Prefix doubling: the abab case pass by pass, ranges that are sorted runs only, and random texts
// grouped by their first bytes and finished by doubling, in place and on copied keys over many
// threads, checked against a plain suffix sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "reference/sorter/doubling_sort.hpp"
#include "reference/sorter/pivot_source.hpp"
#include "suffix_array/test_settings.hpp"
#include "suffix_array_oracle.hpp"

namespace {

using Entries = std::vector<std::int32_t>;

TEST(DoublingSort, AbabPassByPass) {
    // Suffixes of abab and the empty suffix 4, grouped by one character.
    const Entries entries{-1, 0, 2, 1, 3};
    const Entries isa{2, 4, 2, 4, 0};

    // First pass, by hand: {0, 2} keeps one group, {1, 3} splits into 3 then 1.
    Entries sa = entries;
    Entries after_pass = isa;
    doubling_partition(sa.begin(), after_pass.begin(), sa.begin() + 1, sa.begin() + 3, 1);
    doubling_partition(sa.begin(), after_pass.begin(), sa.begin() + 3, sa.begin() + 5, 1);
    EXPECT_EQ(sa, (Entries{-1, 0, 2, -1, -1}));
    EXPECT_EQ(after_pass, (Entries{2, 4, 2, 3, 0}));

    sa = entries;
    Entries result = isa;
    doubling_sort(sa.begin(), sa.end(), result.begin(), result.end(), 1);
    EXPECT_EQ(result, (Entries{2, 4, 1, 3, 0}));
    EXPECT_EQ(sa.front(), -5);
}

TEST(DoublingSort, SortedRunsAreOnlyMerged) {
    struct Case {
        Entries entries;
        Entries expected;
    };
    const Case cases[] = {
        {{-5, 7, 7, 7, 7}, {-5, 7, 7, 7, 7}},    // already one run: no pass
        {{-2, 7, -3, 7, 7}, {-5, 7, -3, 7, 7}},  // two runs merged in one pass
        {{-1, -1, -1}, {-3, -1, -1}},
    };
    for (const Case& c : cases) {
        Entries sa = c.entries;
        Entries isa(4, 99);
        velmor::seed_pivots(3);
        const std::uint32_t next = velmor::pivot_draw();
        velmor::seed_pivots(3);
        doubling_sort(sa.begin(), sa.end(), isa.begin(), isa.end(), 1);
        EXPECT_EQ(sa, c.expected);
        EXPECT_EQ(isa, Entries(4, 99)) << "nothing to number";
        EXPECT_EQ(velmor::pivot_draw(), next) << "no partitioning";
    }
}

// Ranks of the suffixes 0..n of text (n being the empty suffix) by a plain sort.
Entries reference_ranks(const std::vector<unsigned char>& text) {
    const std::int32_t n = static_cast<std::int32_t>(text.size());
    // The empty suffix is the smallest.
    Entries order{n};
    const Entries sa = velmor_test::ReferenceSuffixArray(text);
    order.insert(order.end(), sa.begin(), sa.end());
    Entries rank(n + 1);
    for (std::int32_t k = 0; k <= n; ++k) rank[order[k]] = k;
    return rank;
}

TEST(DoublingSort, RandomTextsGroupedByLeadingBytes) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed=" << seed);
        std::mt19937 rng(seed);
        velmor::seed_pivots(seed);
        const std::size_t n = rng() % 400;
        const unsigned alphabet = 1 + rng() % 4;
        const std::size_t unit = 1 + rng() % 8;
        const bool periodic = rng() % 2 == 0;
        std::vector<unsigned char> text(n);
        for (std::size_t i = 0; i < n; ++i) {
            text[i] = periodic && i >= unit ? text[i - unit] : 'a' + rng() % alphabet;
        }
        // Group the suffixes 0..n by their first `depth` bytes; the successor at that depth of
        // suffix s is s + depth, which exists whenever s still shares `depth` bytes with another.
        const std::int32_t depth = 1 + static_cast<std::int32_t>(rng() % 3);
        const std::int32_t count = static_cast<std::int32_t>(n) + 1;
        Entries sa(count);
        std::iota(sa.begin(), sa.end(), 0);
        auto head = [&](std::int32_t p) {
            return std::vector<unsigned char>(text.begin() + p,
                                              text.begin() + std::min<std::size_t>(n, p + depth));
        };
        std::sort(sa.begin(), sa.end(),
                  [&](std::int32_t a, std::int32_t b) { return head(a) < head(b); });
        Entries isa(count);
        std::int32_t q = 0;
        while (q < count) {
            std::int32_t e = q;
            while (e + 1 < count && head(sa[e + 1]) == head(sa[q]) &&
                   head(sa[q]).size() == static_cast<std::size_t>(depth)) {
                ++e;
            }
            for (std::int32_t k = q; k <= e; ++k) isa[sa[k]] = e;
            if (e == q) sa[q] = -1;
            q = e + 1;
        }

        // In place on one thread, and with the keys of each pass copied, on several threads
        // over stretches as small as a test may cut them.
        Entries copied_sa = sa;
        Entries copied_isa = isa;
        doubling_sort(sa.begin(), sa.end(), isa.begin(), isa.end(), depth);
        EXPECT_EQ(isa, reference_ranks(text));
        EXPECT_EQ(sa.front(), -count);

        const parallel_settings forced(forced_threads, forced_split);
        Entries keys(copied_isa.size());
        const auto stretches = doubling_sort_detail::cut_stretches(
            copied_sa.begin(), copied_sa.end(), copied_isa.begin(), velmor::sort_split());
        doubling_sort(copied_sa.begin(), copied_sa.end(), copied_isa.begin(), copied_isa.end(),
                      depth, keys.begin(), stretches, forced_threads);
        EXPECT_EQ(copied_isa, isa);
        EXPECT_EQ(copied_sa.front(), -count);
    }
}

}  // namespace
