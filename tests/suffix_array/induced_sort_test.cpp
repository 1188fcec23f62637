// Induced sorting against a plain sort of suffix positions, on random texts of many lengths and
// alphabets, periodic and highly repetitive texts and texts full of byte 0, each built on one and
// several threads with equal results; and the LCP array against a naive one.
#include "suffix_array/induced_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "plain_suffix_array.hpp"
#include "suffix_array/checker.hpp"
#include "suffix_array/lcp_array.hpp"
#include "test_settings.hpp"

namespace {

using Text = std::vector<unsigned char>;
using Entries = std::vector<std::int32_t>;

Entries induced(const Text& text, unsigned threads) {
    Entries sa(text.size() + 1, 0x5a5a5a5a);  // one more, to see that nothing is written there
    velmor::induced_suffix_array(text.data(), static_cast<std::uint32_t>(text.size()), sa.data(),
                                 threads);
    EXPECT_EQ(sa.back(), 0x5a5a5a5a);
    sa.pop_back();
    return sa;
}

// Common prefix of the suffixes at rows i - 1 and i, stopping before the first byte 0.
std::vector<std::uint32_t> naive_lcp(const Text& text, const Entries& sa) {
    std::vector<std::uint32_t> lcp(sa.size(), 0);
    for (std::size_t i = 1; i < sa.size(); ++i) {
        std::size_t a = static_cast<std::size_t>(sa[i - 1]);
        std::size_t b = static_cast<std::size_t>(sa[i]);
        std::uint32_t h = 0;
        while (a + h < text.size() && b + h < text.size() && text[a + h] == text[b + h] &&
               text[a + h] != 0)
            ++h;
        lcp[i] = h;
    }
    return lcp;
}

constexpr unsigned thread_counts[] = {1, 3, 8};

// The references for long repetitive texts, on which a plain sort and a naive LCP take quadratic
// time: the one-thread array, which the checker of stored arrays must accept, and Kasai's LCP.
Entries checked_suffix_array(const Text& text) {
    Entries sa = induced(text, 1);
    check_suffix_array(text.begin(), text.end(), sa.begin(), sa.end());
    return sa;
}
std::vector<std::uint32_t> kasai_lcp(const Text& text, const Entries& sa) {
    const std::size_t n = text.size();
    std::vector<std::uint32_t> rank(n);
    for (std::size_t i = 0; i < n; ++i)
        rank[static_cast<std::size_t>(sa[i])] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> lcp(n, 0);
    std::size_t h = 0;
    for (std::size_t p = 0; p < n; ++p) {
        if (rank[p] == 0) {
            h = 0;
            continue;
        }
        const std::size_t q = static_cast<std::size_t>(sa[rank[p] - 1]);
        while (p + h < n && q + h < n && text[p + h] == text[q + h] && text[p + h] != 0) ++h;
        lcp[rank[p]] = static_cast<std::uint32_t>(h);
        if (h > 0) --h;
    }
    return lcp;
}

// Builds on every thread count, compares with the reference (plain sort and naive LCP, or the
// checked one-thread array and Kasai's LCP).
void expect_sorted(const Text& text, const std::string& what, std::uint32_t seed,
                   bool plain = true) {
    const Entries expected = plain ? plain_suffix_array(text) : checked_suffix_array(text);
    const std::vector<std::uint32_t> expected_lcp =
        plain ? naive_lcp(text, expected) : kasai_lcp(text, expected);
    for (const unsigned threads : thread_counts) {
        const Entries sa = induced(text, threads);
        ASSERT_EQ(sa, expected) << what << ", " << threads << " threads, seed " << seed;
        std::vector<std::uint32_t> lcp(text.size() + 1, 7);
        velmor::lcp_array(text.data(), static_cast<std::uint32_t>(text.size()), sa.data(),
                          lcp.data(), threads);
        EXPECT_EQ(lcp.back(), 7u);
        lcp.pop_back();
        ASSERT_EQ(lcp, expected_lcp) << what << ", " << threads << " threads, seed " << seed;
    }
}

Text random_text(std::mt19937& random, std::size_t n, unsigned alphabet) {
    Text text(n);
    std::uniform_int_distribution<unsigned> letter(0, alphabet - 1);
    // Letters spread over the byte range, so that 0 and 255 both occur for alphabets above 1.
    for (auto& c : text)
        c = static_cast<unsigned char>(alphabet == 1 ? 'a' : letter(random) * 255 / (alphabet - 1));
    return text;
}

TEST(InducedSuffixArray, RandomTexts) {
    const std::uint32_t seed = test_seed();
    std::mt19937 random(seed);
    for (const std::size_t n : {0u, 1u, 2u, 3u, 31u, 32u, 33u, 100u, 1000u, 100000u, 300000u})
        for (const unsigned alphabet : {1u, 2u, 4u, 20u, 256u})
            expect_sorted(random_text(random, n, alphabet),
                          "n " + std::to_string(n) + ", alphabet " + std::to_string(alphabet), seed,
                          alphabet > 1 || n <= 5000);
}

// A unit repeated, with `changes` random bytes changed afterwards.
Text repeated(std::mt19937& random, const Text& unit, std::size_t n, std::size_t changes) {
    Text text(n);
    for (std::size_t i = 0; i < n; ++i) text[i] = unit[i % unit.size()];
    for (std::size_t k = 0; k < changes && n > 0; ++k)
        text[random() % n] = static_cast<unsigned char>(random());
    return text;
}

TEST(InducedSuffixArray, PeriodicAndRepetitiveTexts) {
    const std::uint32_t seed = test_seed();
    std::mt19937 random(seed);
    const Text kilobyte = random_text(random, 1000, 4);
    struct Case {
        std::string what;
        Text unit;
        std::size_t changes;
    };
    const Case cases[] = {
        {"one byte", Text{'a'}, 0},
        {"byte 0", Text{0}, 0},
        {"byte 255", Text{255}, 0},
        {"ab", Text{'a', 'b'}, 0},
        {"ba", Text{'b', 'a'}, 0},
        {"aab", Text{'a', 'a', 'b'}, 0},
        {"abc with changes", Text{'a', 'b', 'c'}, 20},
        {"1 kb unit", kilobyte, 0},
        {"1 kb unit with changes", kilobyte, 30},
    };
    for (const Case& c : cases)
        for (const std::size_t n : {1u, 2u, 5u, 64u, 4096u, 200000u})
            expect_sorted(repeated(random, c.unit, n, c.changes),
                          c.what + ", n " + std::to_string(n), seed, n <= 5000);
}

TEST(InducedSuffixArray, TextsFullOfByteZero) {
    const std::uint32_t seed = test_seed();
    std::mt19937 random(seed);
    // Joined texts: stretches of DNA-like letters separated by single 0 bytes, some empty.
    for (const std::size_t n : {50u, 5000u, 250000u}) {
        Text text = random_text(random, n, 4);
        for (auto& c : text) c = static_cast<unsigned char>("ACGT"[c % 4]);
        for (std::size_t k = 0; k < n / 20; ++k) text[random() % n] = 0;
        expect_sorted(text, "separated texts, n " + std::to_string(n), seed);
        // Every other byte 0.
        for (std::size_t i = 0; i < n; i += 2) text[i] = 0;
        expect_sorted(text, "every other byte 0, n " + std::to_string(n), seed);
    }
    Text every_byte(256 * 40);
    for (std::size_t i = 0; i < every_byte.size(); ++i)
        every_byte[i] = static_cast<unsigned char>(i % 256 == 0 ? 0 : (i * 7 + i / 256) % 256);
    expect_sorted(every_byte, "all 256 byte values", seed);
}

TEST(LcpArray, MayOverwriteTheSuffixArray) {
    const std::uint32_t seed = test_seed();
    std::mt19937 random(seed);
    Text text = random_text(random, 200000, 4);
    for (std::size_t k = 0; k < 2000; ++k) text[random() % text.size()] = 0;
    const Entries sa = induced(text, 3);
    const std::vector<std::uint32_t> expected = naive_lcp(text, sa);
    for (const unsigned threads : thread_counts) {
        Entries storage = sa;
        velmor::lcp_array(text.data(), static_cast<std::uint32_t>(text.size()), storage.data(),
                          reinterpret_cast<std::uint32_t*>(storage.data()), threads);
        ASSERT_TRUE(std::equal(
            expected.begin(), expected.end(), storage.begin(),
            [](std::uint32_t a, std::int32_t b) { return a == static_cast<std::uint32_t>(b); }))
            << threads << " threads, seed " << seed;
    }
}

TEST(InducedSuffixArray, RefusesTextsBeyondTheLimit) {
    std::int32_t sa[1] = {0};
    const unsigned char text[1] = {0};
    EXPECT_THROW(velmor::induced_suffix_array(text, velmor::induced_sort_longest_text + 1, sa, 1),
                 std::length_error);
}

}  // namespace
