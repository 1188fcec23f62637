// The suffix array checker: accepts correct arrays, and reports each kind of fault with its
// exact message and exception type.
#include "suffix_array/checker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_settings.hpp"

namespace {

using Array = std::vector<std::int32_t>;

// "ok", or the exception kind followed by its message.
std::string check_once(const std::string& text, const Array& sa, unsigned threads) {
    // The out_of_range handler must stand before the logic_error one: std::out_of_range derives
    // from std::logic_error, so in the other order range faults would come back under the wrong
    // prefix. Exceptions of other types pass through and fail the test.
    try {
        check_suffix_array(text.begin(), text.end(), sa.begin(), sa.end(), threads);
        return "ok";
    } catch (const std::out_of_range& e) {
        return std::string("out_of_range: ") + e.what();
    } catch (const std::logic_error& e) {
        return std::string("logic_error: ") + e.what();
    }
}

// check_once on one thread, after making sure that the checks over pieces on several threads
// report exactly the same.
std::string check(const std::string& text, const Array& sa) {
    // Declared outside the block so that the result outlives the forced settings, whose destructor
    // puts the default split size back before the one-thread run.
    std::string pieces;
    {
        const parallel_settings forced(forced_threads, forced_split);
        // The settings object changes only the split size; the thread count has to be handed over
        // here.
        pieces = check_once(text, sa, forced.threads);
    }
    const parallel_settings plain(1, 0);
    const std::string whole = check_once(text, sa, plain.threads);
    // A non-fatal check, since the fatal ASSERT forms cannot be used in a function that returns a
    // value.
    EXPECT_EQ(pieces, whole) << "pieces and whole array disagree";
    return whole;
}

TEST(SuffixArrayChecker, Cases) {
    // Prefix of the faults in order, position or repetition. Size and range faults carry a shorter
    // one without "(COMPACT)", so those rows spell out their whole message.
    const std::string order = "logic_error: SUFFIX ARRAY CHECKER (COMPACT): ";
    const struct {
        std::string text;
        // The right array for "banana" is 5, 3, 1, 0, 4, 2, for a, ana, anana, banana, na, nana.
        // Exchanging rows 2 and 3 puts "banana" before "anana", hence the complaint that b at
        // sa[2]=0 is larger than a at sa[3]=1.
        Array sa;
        std::string expected;
    } cases[] = {
        {"", {}, "ok"},
        {"x", {0}, "ok"},
        {"x",
         {1},
         "out_of_range: SUFFIX ARRAY CHECKER: suffix array entry sa[0]=1 out of the "
         "range [0,1)"},
        {"abc", {0, 1, 2}, "ok"},
        {"banana", {5, 3, 1, 0, 4, 2}, "ok"},
        {"banana",
         {5, 3, 0, 1, 4, 2},
         order + "suffixes in wrong order\nfirst character of suffix sa[2]=0 is larger than the "
                 "first character of suffix sa[3]=1"},
        {"banana",
         {3, 5, 1, 0, 4, 2},
         order + "suffixes in wrong order\nthe suffix of length one is not the first among "
                 "suffixes starting with the same character"},
        {"banana",
         {5, 1, 3, 0, 4, 2},
         order + "suffix in wrong position\neither suffix sa[1]=1 among suffixes starting with "
                 "the same character\n    or suffix sa[4]=4 among suffixes preceded by the same "
                 "character"},
        {"banana",
         {5, 3, 1, 0, 2, 4},
         order + "suffix in wrong position\neither suffix sa[4]=2 among suffixes starting with "
                 "the same character\n    or suffix sa[0]=5 among suffixes preceded by the same "
                 "character"},
        {"banana",
         {5, 3, 1, 0, 4},
         "logic_error: SUFFIX ARRAY CHECKER: suffix array size 5 does not match the string "
         "length 6"},
        {"banana",
         {5, 3, 1, 0, 4, 6},
         "out_of_range: SUFFIX ARRAY CHECKER: suffix array entry sa[5]=6 out of the range [0,6)"},
        {"banana",
         {5, -1, 1, 0, 4, 2},
         "out_of_range: SUFFIX ARRAY CHECKER: suffix array entry sa[1]=-1 out of the range "
         "[0,6)"},
        // A repeated entry that the order walks never reach.
        {"bba", {2, 2, 0}, order + "suffix array entry sa[1]=2 occurs more than once"},
        // Bytes above 127 sort after ASCII letters.
        {"a\xe9", {0, 1}, "ok"},
        {"a\xe9",
         {1, 0},
         order + "suffixes in wrong order\nfirst character of suffix sa[0]=1 is larger than the "
                 "first character of suffix sa[1]=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(check(c.text, c.sa), c.expected);
    }
}

// Against plain suffix sorting: the sorted array passes, and any two entries exchanged (or a
// repeated entry) fail, on small alphabets where long shared prefixes are common.
TEST(SuffixArrayChecker, RandomTextsAgainstPlainSorting) {
    const unsigned seed = test_seed();
    SCOPED_TRACE(testing::Message() << "VELMOR_TEST_SEED=" << seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 59, and up to 299 in every tenth round, so empty and one-letter
        // texts occur too.
        const int n = static_cast<int>(random() % (round % 10 == 0 ? 300 : 60));
        // A count from 1 to 3, not a letter; with 1 the text is a run of a's.
        const char alphabet = static_cast<char>(1 + random() % 3);
        std::string text(n, 'a');
        for (char& c : text) c = static_cast<char>('a' + random() % alphabet);
        Array sa(n);
        for (int i = 0; i < n; ++i) sa[i] = i;
        // Suffixes of one text differ in length, so no two are equal and the sorted order is
        // unique.
        std::sort(sa.begin(), sa.end(), [&](int a, int b) {
            return text.compare(a, std::string::npos, text, b, std::string::npos) < 0;
        });
        SCOPED_TRACE("text " + text);
        ASSERT_EQ(check(text, sa), "ok");
        // An exchange needs two entries, and n - 1 is a divisor below.
        if (n < 2) continue;
        Array wrong = sa;
        const int i = static_cast<int>(random() % n);
        // The offset from i is 1 to n - 1, so j never equals i. With n = 5, i = 3 and a remainder
        // of 2, j is 6 % 5 = 1.
        const int j = static_cast<int>((i + 1 + random() % (n - 1)) % n);
        std::swap(wrong[i], wrong[j]);
        // Searching backwards from position 0 tests for a prefix. Exchanged entries stay in range,
        // so out_of_range would be the wrong kind.
        EXPECT_EQ(check(text, wrong).rfind("logic_error: ", 0), 0u) << i << " <-> " << j;
        // Starts again from the correct array, so that the repeated entry is the sole fault.
        wrong = sa;
        wrong[i] = wrong[j];
        EXPECT_NE(check(text, wrong), "ok") << "sa[" << i << "] = sa[" << j << "]";
    }
}

}  // namespace
