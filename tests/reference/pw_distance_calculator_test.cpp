// Loading a prepared pair and measuring it: hand-worked pairs, random texts against the
// brute-force match lengths, and the loader's console text and refusals.
#include "reference/pw_distance_calculator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "as_the_program.hpp"
#include "calculator_probe.hpp"
#include "match_oracles.hpp"

namespace {

using engine_test::NoOptions;
using engine_test::WritePrepared;
using velmor_test::TempDir;

using engine_test::Probe;

// The override makes the loader report "clean overidden." instead of "cleaning fasta."; noOverlap
// selects whether ComputeMatches sums match lengths or counts pieces.
gengetopt_args_info Override(bool noOverlap) {
    gengetopt_args_info options = NoOptions();
    options.clean_override_given = 1;
    options.no_overlap_given = noOverlap ? 1 : 0;
    return options;
}

struct Measured {
    double acs;
    double distance;
};

// Loads the prepared texts a and b from dir and measures them.
Measured Measure(const TempDir& dir, const std::string& a, const std::string& b, bool noOverlap) {
    WritePrepared(dir, "a", a);
    WritePrepared(dir, "b", b);
    gengetopt_args_info options = Override(noOverlap);
    CPWDistanceCalculator calculator(options);
    // Captured only to keep the loader's messages out of the test log.
    testing::internal::CaptureStdout();
    calculator.Load(dir.file("a"), dir.file("b"));
    testing::internal::GetCapturedStdout();
    // Has to run before the getters, which read the total and the counted length of A that it
    // leaves.
    calculator.ComputeMatches();
    return {calculator.GetACSLength(), calculator.GetDistance()};
}

TEST(PWDistanceCalculator, HandWorkedPairs) {
    struct Case {
        const char* a;
        const char* b;
        bool noOverlap;
        double acs;
        double distance;
    } cases[] = {
        // lengths 0 3 2 1 0 0; pieces at 0, 1, 4, 5 and the end
        {"#ACGT#", "#ACG#", false, 1.0, 2.321928094887362},
        {"#ACGT#", "#ACG#", true, 1.2, 1.934940079072802},
        // "#" of A ends a match, "#" of B is never bridged: 0 2 1 0 2 1 0 and 0 2 1 2 1 0
        {"#AC#GT#", "#ACGT#", false, 6.0 / 7, 2.584962500721156 * 7 / 6},
        {"#ACGT#", "#AC#GT#", false, 1.0, 2.807354922057604},
        // a match running to the end of A counts up to the end: 4 3 2 1; one piece and the end
        {"ACGT", "#ACGT#", false, 2.5, 2.584962500721156 / 2.5},
        {"ACGT", "#ACGT#", true, 2.0, 2.584962500721156 / 2.0},
        // no shared letter
        {"#AAA#", "#CCC#", false, 0.0, 0.0},
        {"#AAA#", "#CCC#", true, 5.0 / 6, 2.321928094887362 * 6 / 5},
        // empty A, empty B
        {"", "#AC#", false, 0.0, 0.0},
        {"", "#AC#", true, 0.0, 0.0},
        {"#AC#", "", false, 0.0, 0.0},
        {"#AC#", "", true, 0.8, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b + (c.noOverlap ? " no-overlap" : ""));
        // Every case uses the names a and b, so a directory of its own keeps one case's files from
        // the next.
        TempDir dir;
        const Measured got = Measure(dir, c.a, c.b, c.noOverlap);
        EXPECT_DOUBLE_EQ(got.acs, c.acs);
        EXPECT_DOUBLE_EQ(got.distance, c.distance);
    }
}

// Holds three computations against each other: the fast index, the plain bisection and the
// brute-force oracles. A disagreement shows which of them stands alone.
TEST(PWDistanceCalculator, RandomTextsMatchBruteForce) {
    const unsigned seed = velmor_test::test_seed();
    // A failure prints the seed, and the texts follow from it as long as the order of the draws
    // stays the same.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Small alphabets make long and repeated matches likely. The last two have no "#", so there a
    // match can run through to the end of A.
    const std::string alphabets[] = {"A#", "AC#", "ACGT#", "ACGTN", "AB"};
    // Each alphabet gets 12 rounds, 6 with B of at most 12 characters and 6 with B of up to 60.
    for (int round = 0; round < 60; ++round) {
        const std::string& letters = alphabets[round % 5];
        auto text = [&](std::size_t maxLength) {
            // Lengths run from 0 to maxLength inclusive, so empty texts can occur. The fill letter
            // is replaced by the loop below.
            std::string t(random() % (maxLength + 1), 'A');
            for (char& c : t) c = letters[random() % letters.size()];
            return t;
        };
        const std::string a = text(40);
        const std::string b = text(round < 30 ? 12 : 60);
        SCOPED_TRACE("A=" + a + " B=" + b);
        TempDir dir;
        WritePrepared(dir, "a", a);
        WritePrepared(dir, "b", b);
        for (bool noOverlap : {false, true}) {
            gengetopt_args_info options = Override(noOverlap);
            Probe probe(options);
            testing::internal::CaptureStdout();
            probe.Load(dir.file("a"), dir.file("b"));
            testing::internal::GetCapturedStdout();
            // The end position a.size() is included because the non-overlapping count visits it as
            // well; no character is left there, so the match length is 0.
            for (std::uint32_t p = 0; p <= a.size(); ++p) {
                // Stops at the first wrong position, since the totals below are built from these
                // lengths.
                ASSERT_EQ(probe.MatchAt(p), engine_test::ReferenceMatch(a, p, b))
                    << "position " << p;
            }
            // Copied before ComputeMatches runs, because that call overwrites m_total.
            const std::uint64_t reference = probe.ReferenceTotal();
            probe.ComputeMatches();
            EXPECT_EQ(probe.Total(), reference);
            EXPECT_EQ(probe.Total(), noOverlap ? engine_test::ReferencePieces(a, b)
                                               : engine_test::ReferenceOverlapTotal(a, b));
            EXPECT_DOUBLE_EQ(probe.GetACSLength(), engine_test::ReferenceAcs(a, b, noOverlap));
            EXPECT_DOUBLE_EQ(probe.GetDistance(), engine_test::ReferenceDistance(a, b, noOverlap));
        }
    }
}

// The console text is compared byte for byte, so a changed message has to be changed here too. No
// expected text mentions constructing a suffix array, so the test also requires the prepared array
// of b.fa to be accepted as it is.
TEST(PWDistanceCalculator, LoadConsoleText) {
    TempDir dir;
    WritePrepared(dir, "a.fa", "#AC#");
    WritePrepared(dir, "b.fa", "#ACG#");
    const std::string a = dir.file("a.fa");
    const std::string b = dir.file("b.fa");
    const std::string reading = "Reading files: " + a + " (seq A) and " + b + " (seq B).\n";
    struct Case {
        bool cleanOverride;
        std::string second;
        std::string expected;
        bool loaded;
    } cases[] = {
        {false, b, reading + "cleaning fasta.Done reading. \n", true},
        {true, b, reading + "clean overidden.Done reading. \n", true},
        {false, a, "Reading files: " + a + " (seq A) and " + a + " (seq B).\n", false},
    };
    // Loading a against itself stops after the first line: LoadPair returns false, no text is
    // copied and IsLoaded stays false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        gengetopt_args_info options = NoOptions();
        options.clean_override_given = c.cleanOverride ? 1 : 0;
        CPWDistanceCalculator calculator(options);
        testing::internal::CaptureStdout();
        calculator.Load(a, c.second);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
        EXPECT_EQ(calculator.IsLoaded(), c.loaded);
    }
}

// A clean file replaced between two pairs by one of the same size (by rename, as any writer
// does) is read again and its suffix array checked against the new text; the array verified
// for the old text is never trusted for the new one.
TEST(PWDistanceCalculator, CleanFileReplacedMidRunIsCheckedAgain) {
    const std::string a = "#ACGTTGCAAC#";
    const std::string oldB = "#ACGTACGTAC#";
    // Both versions of B are 12 bytes long, so the size alone cannot reveal the change.
    const std::string newB = "#TTGGCCAAGT#";
    TempDir dir;
    WritePrepared(dir, "a", a);
    WritePrepared(dir, "b", oldB);
    gengetopt_args_info options = Override(false);
    CPWDistanceCalculator calculator(options);
    testing::internal::CaptureStdout();
    calculator.Load(dir.file("a"), dir.file("b"));
    calculator.ComputeMatches();
    EXPECT_DOUBLE_EQ(calculator.GetACSLength(), engine_test::ReferenceAcs(a, oldB, false));

    dir.write("replacement", newB);
    // The rename puts a different file under the name b.cln instead of rewriting the old one in
    // place.
    std::filesystem::rename(dir.file("replacement"), dir.file("b.cln"));
    // The same calculator is reused on purpose: Load drops the index of the old B through Reset,
    // and ComputeMatches then builds one for the new text.
    calculator.Load(dir.file("a"), dir.file("b"));
    calculator.ComputeMatches();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(calculator.GetACSLength(), engine_test::ReferenceAcs(a, newB, false));
    EXPECT_DOUBLE_EQ(calculator.GetDistance(), engine_test::ReferenceDistance(a, newB, false));
    // The array file on disk must be replaced as well, not just the copy in memory, or a later run
    // would find the old one.
    EXPECT_EQ(dir.read("b.cln.array"), engine_test::SuffixArrayFile(newB));
    // A search, not an equality check, because out holds the messages of both loads.
    EXPECT_NE(out.find("Constructing suffix array...Writing to file...Done.\n"), std::string::npos)
        << out;
}

TEST(PWDistanceCalculator, RefusesMissingAndOversizedCleanFiles) {
    TempDir dir;
    WritePrepared(dir, "b", "#ACG#");
    struct Case {
        const char* prepare;  // what stands under a.cln
        std::string message;
    } cases[] = {
        {"missing",
         "CPWDistanceCalculator: Problem opening clean file " + dir.file("a.cln") + "\n"},
        {"oversized", "CPWDistanceCalculator: Clean file " + dir.file("a.cln") +
                          " is too large (2147483647 bytes); texts must be smaller than "
                          "2147483647 bytes.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prepare);
        // Each case starts without a.cln, which is all that "missing" needs.
        dir.remove("a.cln");
        if (std::string(c.prepare) == "oversized") {
            dir.write("a.cln", "");
            // The limit is exclusive, so 2147483647 bytes (2^31 - 1) is the smallest size refused.
            // Extending the file by resizing avoids writing 2 GB.
            std::filesystem::resize_file(dir.file("a.cln"), 2147483647u);  // sparse
        }
        gengetopt_args_info options = Override(false);
        CPWDistanceCalculator calculator(options);
        testing::internal::CaptureStdout();
        EXPECT_EQ(
            velmor_test::StatusAsTheProgram([&] { calculator.Load(dir.file("a"), dir.file("b")); }),
            2);
        // The loader announces the override before it opens the clean file, so the error follows
        // on the same line.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Reading files: " + dir.file("a") + " (seq A) and " + dir.file("b") +
                      " (seq B).\nclean overidden." + c.message);
        EXPECT_FALSE(calculator.IsLoaded());
    }
}

}  // namespace
