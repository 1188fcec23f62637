// Sampling mode through the real binary: refused window lengths, runs that take no samples,
// equal names, and random windows whose means must lie within what any window could give.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::run_velmor;
using velmor_test::TempDir;

// a.fa cleans to #ACGTACGGT# (11 bytes), b.fa to #ACGTTTGACCA#GGT# (17 bytes).
void WriteTwo(const TempDir& dir, const std::string& list = "a.fa b.fa\n") {
    dir.write("a.fa", ">a\nACGTACGGT\n");
    dir.write("b.fa", ">b\nACGTTTGACCA\n>c\nGGT\n");
    dir.write("list", list);
}
// These repeat by hand what WriteTwo's files clean to. The reference results and the window
// lengths below rest on them, so they must change together with the FASTA texts.
const std::string kA = "#ACGTACGGT#";
const std::string kB = "#ACGTTTGACCA#GGT#";

// Counts overlapping hits too, since the search goes on one character after each hit: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(SamplingE2E, RefusedWindowLengths) {
    // The first file is named because its 11 bytes already fail: a length of 11 equals the text,
    // and a window must be shorter.
    const std::string sizeCheck =
        "CSamplesDistanceCalculator: Sample size must be smaller then all sequences. "
        "greater/equal to: a.fa. Bailing out...\n";
    // A window that is too long shows only against a cleaned text, so these runs load the first
    // pair of different files before they stop. The negative length and the bad portions are
    // refused with nothing read.
    const std::string loadAB =
        "Reading files: a.fa (seq A) and a.fa (seq B).\n"
        "Reading files: a.fa (seq A) and b.fa (seq B).\n"
        "cleaning fasta.CFastaCleaner: Cleaning file a.fa...Done.\n"
        "CFastaCleaner: Cleaning file b.fa...Done.\n"
        "Constructing suffix array...Writing to file...Done.\nDone reading. \n";
    // The range is half open: 0 is allowed and 1 is not. The value nan lies in no range and is
    // refused too, and a bad portion is refused even beside a usable "-S 3".
    const std::string portion =
        "CSamplesDistanceCalculator: Portion must be at least 0 and smaller than 1. Bailing "
        "out...\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-S", "11"}, loadAB + sizeCheck},
        {{"-S", "1000"}, loadAB + sizeCheck},
        {{"-S", "-1"},
         "CSamplesDistanceCalculator: Sample size must not be negative. Bailing out...\n"},
        {{"-P", "1"}, portion},
        {{"-P", "1.5"}, portion},
        {{"-P", "-0.1"}, portion},
        {{"-P", "nan"}, portion},
        {{"-P", "2", "-S", "3"}, portion},
    };
    // The messages are expected on standard output, with standard error empty and status 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        TempDir dir;
        WriteTwo(dir);
        std::vector<std::string> args = {"-a", "list", "-s", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = run_velmor(dir, args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(dir.exists("out.dist"));
    }
}

TEST(SamplingE2E, RunsThatTakeNoSamples) {
    // No samples at all, and empty windows (a portion giving S = 0, or a sample size of 0).
    const std::vector<std::vector<std::string>> cases = {{"-s", "0", "-S", "4"},
                                                         {"-s", "-3", "-P", "0.5"},
                                                         {"-s", "4", "-S", "0"},
                                                         {"-s", "4", "-P", "0.01"}};
    // Both matrices are all zeros, off the diagonal as well, and the run still counts as a
    // success.
    const std::string zeros = engine_e2e::Listings({{0, 0}, {0, 0}}, {{0, 0}, {0, 0}});
    for (const auto& options : cases) {
        SCOPED_TRACE(options[1] + " " + options[3]);
        TempDir dir;
        WriteTwo(dir);
        std::vector<std::string> args = {"-a", "list"};
        args.insert(args.end(), options.begin(), options.end());
        const auto run = run_velmor(dir, args);
        EXPECT_EQ(run.status, 0);
        // Every pair is still loaded with all its messages; diagonals print no "Same files...".
        EXPECT_EQ(
            run.out,
            "Reading files: a.fa (seq A) and a.fa (seq B).\n"
            "Reading files: a.fa (seq A) and b.fa (seq B).\n"
            "cleaning fasta.CFastaCleaner: Cleaning file a.fa...Done.\n"
            "CFastaCleaner: Cleaning file b.fa...Done.\n"
            "Constructing suffix array...Writing to file...Done.\nDone reading. \n"
            "Reading files: b.fa (seq A) and a.fa (seq B).\n"
            "cleaning fasta.Constructing suffix array...Writing to file...Done.\nDone reading. \n"
            "Reading files: b.fa (seq A) and b.fa (seq B).\n" +
                zeros);
    }
}

TEST(SamplingE2E, FileListedTwice) {
    TempDir dir;
    WriteTwo(dir, "a.fa b.fa a.fa\n");
    const auto run = run_velmor(dir, {"-a", "list", "-s", "3", "-S", "4"});
    EXPECT_EQ(run.status, 0);
    // Cells (0, 2) and (2, 0): three samples each, every one "Same files...".
    EXPECT_EQ(Count(run.out, "Same files..."), 6u);
    // The pair is announced once and its three samples follow directly, so the reading line is not
    // repeated for each sample.
    EXPECT_NE(run.out.find("Reading files: a.fa (seq A) and a.fa (seq B).\nSame files...\nSame "
                           "files...\nSame files...\n"),
              std::string::npos);
    const auto distance = engine_e2e::ReadListing(run.out, "Distance matrix:");
    const auto acs = engine_e2e::ReadListing(run.out, "ACS length matrix:");
    ASSERT_EQ(acs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(acs[i][i], 0.0);
        EXPECT_EQ(distance[i][i], 0.0);
    }
    EXPECT_EQ(acs[0][2], 0.0);
    EXPECT_EQ(acs[2][0], 0.0);
    // A pair of different files still gets a real value, so the zeros above come from the equal
    // names.
    EXPECT_GT(acs[0][1], 0.0);
}

// Mean over all windows of length s of a: the bounds any sample mean must respect.
struct Bounds {
    // The lows start very high and the highs very low, so that the first window replaces all four.
    double lowAcs = 1e300, highAcs = -1e300, lowDistance = 1e300, highDistance = -1e300;
};
Bounds WindowBounds(const std::string& a, const std::string& b, std::size_t s, bool noOverlap) {
    Bounds bounds;
    // The last possible start is left out, so the final "#" is in no window: 11 bytes with a
    // length of 7 give the starts 0 to 3, not 4. If s is not below the length, there is no window
    // and the bounds stay reversed, which no value can satisfy.
    for (std::size_t start = 0; start + s < a.size(); ++start) {
        const std::string window = a.substr(start, s);
        const double acs = engine_test::ReferenceAcs(window, b, noOverlap);
        const double distance = engine_test::ReferenceDistance(window, b, noOverlap);
        bounds.lowAcs = std::min(bounds.lowAcs, acs);
        bounds.highAcs = std::max(bounds.highAcs, acs);
        bounds.lowDistance = std::min(bounds.lowDistance, distance);
        bounds.highDistance = std::max(bounds.highDistance, distance);
    }
    return bounds;
}

TEST(SamplingE2E, MeansLieWithinTheWindowsBounds) {
    // Six printed digits: allow their rounding.
    const double slack = 1e-5;
    // The lengths are the portion of each clean text, rounded down: 0.5 of 11 and 17 bytes gives 5
    // and 8, and 0.75 gives 8 and 12. A fixed "-S" is the same for both texts.
    struct Case {
        std::vector<std::string> options;
        std::size_t windowA, windowB;  // window lengths for A = a and A = b
    } cases[] = {
        {{"-S", "7"}, 7, 7},
        {{"-S", "7", "-n"}, 7, 7},
        {{"-P", "0.5", "-S", "1000"}, 5, 8},  // the portion wins; 1000 would be refused
        {{"-P", "0.75", "-n"}, 8, 12},
    };
    // The options must hold at least two entries, and "-n" must come last to be noticed here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1] + (c.options.back() == "-n" ? " -n" : ""));
        TempDir dir;
        WriteTwo(dir);
        std::vector<std::string> args = {"-a", "list", "-s", "20"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const bool noOverlap = c.options.back() == "-n";
        const auto run = run_velmor(dir, args);
        ASSERT_EQ(run.status, 0) << run.out;
        const auto distance = engine_e2e::ReadListing(run.out, "Distance matrix:");
        const auto acs = engine_e2e::ReadListing(run.out, "ACS length matrix:");
        ASSERT_EQ(acs.size(), 2u);
        // Windows are cut from the row's text and matched against the whole text of the column, so
        // each direction needs its own bounds.
        const Bounds ab = WindowBounds(kA, kB, c.windowA, noOverlap);
        const Bounds ba = WindowBounds(kB, kA, c.windowB, noOverlap);
        EXPECT_GE(acs[0][1], ab.lowAcs - slack);
        EXPECT_LE(acs[0][1], ab.highAcs + slack);
        EXPECT_GE(acs[1][0], ba.lowAcs - slack);
        EXPECT_LE(acs[1][0], ba.highAcs + slack);
        // The printed distance is the mean of both directions, so its bounds are the means of
        // theirs. The ACS cells are not averaged and were checked one direction at a time.
        EXPECT_GE(distance[0][1], (ab.lowDistance + ba.lowDistance) / 2 - slack);
        EXPECT_LE(distance[0][1], (ab.highDistance + ba.highDistance) / 2 + slack);
        EXPECT_EQ(acs[0][0], 0.0);
        EXPECT_EQ(acs[1][1], 0.0);
    }
}

TEST(SamplingE2E, SampleSizeOneBelowTheTextMeasuresItsPrefix) {
    // With S = n - 1 every window starts at 0: A's clean text without its final "#".
    for (bool noOverlap : {false, true}) {
        SCOPED_TRACE(noOverlap ? "no-overlap" : "overlap");
        TempDir dir;
        WriteTwo(dir);
        // For kA the length is 10, and a start must satisfy start + 10 < 11, which leaves 0 alone.
        // All five samples are then the same window, and their mean is a value that can be
        // computed exactly.
        std::vector<std::string> args = {"-a", "list", "-s",
                                         "5",  "-S",   std::to_string(kA.size() - 1)};
        if (noOverlap) args.push_back("-n");
        const auto run = run_velmor(dir, args);
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string prefix = kA.substr(0, kA.size() - 1);
        std::ostringstream expected;
        // The row as it is printed: the zero of the diagonal, then the value with the stream's
        // default six digits, each followed by a blank. The second row is left unchecked, because
        // b.fa's 17 bytes leave seven possible starts.
        expected << "0 " << engine_test::ReferenceAcs(prefix, kB, noOverlap) << " \n";
        EXPECT_NE(run.out.find("ACS length matrix:\n==================\n" + expected.str()),
                  std::string::npos)
            << run.out;
    }
}

}  // namespace
