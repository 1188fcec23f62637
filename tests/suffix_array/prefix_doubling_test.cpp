// Prefix doubling of reduced texts against a plain sort of suffix positions, on one and many
// threads: texts of names that it sorts (random ones, and one holding a long copied stretch),
// repetitive ones on which it gives up, and one in between that it sorts on many threads only.
#include "suffix_array/prefix_doubling.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plain_suffix_array.hpp"
#include "test_settings.hpp"

namespace {

using Names = std::vector<std::int32_t>;

Names random_names(std::mt19937& random, std::size_t n, std::int32_t names) {
    Names text(n);
    std::uniform_int_distribution<std::int32_t> name(0, names - 1);
    for (auto& c : text) c = name(random);
    return text;
}

// Runs the doubling on 1 and 8 threads; whether it sorted, and the array when it did.
void expect_doubled(const Names& text, std::int32_t names, bool sorts, const std::string& what,
                    std::uint32_t seed) {
    const Names expected = sorts ? plain_suffix_array(text) : Names();
    for (const unsigned threads : {1u, 8u}) {
        Names sa(text.size(), -7);
        Names rank(text.size(), -7);
        const bool sorted = induced_sort_detail::doubled_suffix_array(
            text.data(), static_cast<std::int64_t>(text.size()), names, sa.data(), rank.data(),
            threads);
        ASSERT_EQ(sorted, sorts) << what << ", " << threads << " threads, seed " << seed;
        if (sorts) {
            ASSERT_EQ(sa, expected) << what << ", " << threads << " threads, seed " << seed;
        }
    }
}

TEST(PrefixDoubling, SortsTextsWhoseSuffixesSoonDiffer) {
    const std::uint32_t seed = test_seed();
    std::mt19937 random(seed);
    for (const std::int32_t names : {2, 5, 300, 70000})
        expect_doubled(random_names(random, 60000, names), names, true,
                       "random, " + std::to_string(names) + " names", seed);
    // A stretch of 1,500 names copied: its suffixes need eleven rounds or more.
    Names copied = random_names(random, 80000, 40);
    std::copy(copied.begin() + 1000, copied.begin() + 2500, copied.begin() + 50000);
    expect_doubled(copied, 40, true, "a long stretch copied", seed);
}

TEST(PrefixDoubling, GivesUpOnRepetitiveTexts) {
    const std::uint32_t seed = test_seed();
    std::mt19937 random(seed);
    const Names unit = random_names(random, 1000, 50);
    Names periodic(60000);
    for (std::size_t i = 0; i < periodic.size(); ++i) periodic[i] = unit[i % unit.size()];
    expect_doubled(periodic, 50, false, "a unit repeated", seed);
    // Two copies of one text with a few changes, as two strains of a species reduce to.
    Names strains = random_names(random, 30000, 50);
    strains.insert(strains.end(), strains.begin(), strains.end());
    for (int k = 0; k < 20; ++k) strains[random() % strains.size()] = random() % 50;
    expect_doubled(strains, 50, false, "two copies", seed);
    // A third of the text copied: sorted on many threads only, where rounds cost less.
    Names third = random_names(random, 90000, 40);
    std::copy(third.begin(), third.begin() + 15000, third.begin() + 40000);
    for (const unsigned threads : {8u, 12u}) {
        Names sa(third.size());
        Names rank(third.size());
        EXPECT_EQ(induced_sort_detail::doubled_suffix_array(third.data(), 90000, 40, sa.data(),
                                                            rank.data(), threads),
                  threads == 12)
            << threads << " threads, seed " << seed;
        if (threads == 12) {
            EXPECT_EQ(sa, plain_suffix_array(third)) << "seed " << seed;
        }
    }
    // Too short to judge, or too many names for the first count.
    expect_doubled(random_names(random, 1000, 20), 20, false, "short", seed);
    expect_doubled(random_names(random, 60000, 300000), 300000, false, "many names", seed);
}

}  // namespace
