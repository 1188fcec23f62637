// Both strands and DNA only: the byte views themselves, and whole pairs measured in every mode
// against the brute-force matches of match_oracles.hpp, with the suffix array file of each form
// under its own name.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "as_the_program.hpp"
#include "calculator_probe.hpp"
#include "derived_files/derived_file_names.hpp"
#include "match_oracles.hpp"
#include "reference/pw_distance_calculator.hpp"
#include "reference/samples_distance_calculator.hpp"
#include "sequences/searched_text.hpp"
#include "sequences/strand_transform.hpp"

namespace {

using engine_test::Form;
using engine_test::NoOptions;
using velmor_test::TempDir;

// For an empty string &s[0] is the address of the terminator, so the empty case below still passes
// a valid pointer with size 0.
unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(&s[0]); }

using engine_test::Probe;

// The form and the mode go in as the _given flags, which gengetopt sets when an option appears on
// the command line.
gengetopt_args_info FormOptions(Form form, bool noOverlap) {
    gengetopt_args_info options = NoOptions();
    options.clean_override_given = 1;
    options.no_overlap_given = noOverlap ? 1 : 0;
    options.both_strands_given = form.both ? 1 : 0;
    options.dna_only_given = form.dna ? 1 : 0;
    return options;
}

// Each part starts with its own space, so the result can be appended straight to other text; it is
// empty for the plain forward form.
std::string FormName(Form form) {
    return std::string(form.both ? " both strands" : "") + (form.dna ? " DNA only" : "");
}

TEST(StrandTransform, ComplementReverseStrandAndDnaOnlyView) {
    // The two strings pair up by index. The mapping is not its own inverse: U goes to A, but A
    // goes to T.
    const std::string from = "ACGTURYKMBVDHNSWX#";
    const std::string to = "TGCAAYRMKVBHDNSWX#";
    for (std::size_t i = 0; i < from.size(); ++i)
        EXPECT_EQ(ComplementOf(static_cast<unsigned char>(from[i])), to[i]) << from[i];
    EXPECT_EQ(ComplementOf(0), 0);
    EXPECT_EQ(ComplementOf(255), 255);

    // In "#AACGN#RYU#" each run turns around in its own place, so AACGN becomes NCGTT and RYU
    // becomes ARY. The DNA-only view keeps A, C, G and T, writes U as T and turns the rest into
    // "#", which leaves the 5 letters A, A, C, G and U.
    struct Case {
        std::string text, reverse, dnaOnly;
        std::uint64_t letters;
    } cases[] = {
        {"", "", "", 0},
        {"#", "#", "#", 0},
        {"#AACGN#RYU#", "#NCGTT#ARY#", "#AACG####T#", 5},
        {"ACGTU", "AACGT", "ACGTT", 5},
        {"##KMBVDH##", "##DHBVKM##", "##########", 0},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.text);
        std::string reverse = c.text;
        ReverseComplementRuns(U(reverse), reverse.size());
        EXPECT_EQ(reverse, c.reverse);
        EXPECT_EQ(reverse, engine_test::ReferenceReverseStrand(c.text));
        EXPECT_EQ(CountDnaLetters(U(c.text), c.text.size()), c.letters);
        // The buffer holds 2n + 1 bytes: the text, one "#" and the reverse strand, so 11 for
        // "ACGTU". The "?" filling would show up in the comparison if a byte were left unwritten.
        std::string both = c.text + std::string(c.text.size() + 1, '?');
        AppendReverseStrand(U(both), c.text.size());
        EXPECT_EQ(both, c.text + "#" + c.reverse);
        // This rewrites c.text in place, so it has to follow the checks that still read the
        // original text.
        EXPECT_EQ(MakeDnaOnly(U(c.text), c.text.size()), c.letters);
        EXPECT_EQ(c.text, c.dnaOnly);
    }
}

TEST(CompareForm, SuffixArrayFileNames) {
    const CDerivedNames names;
    EXPECT_EQ(names.SearchedTextName("x.fa", {false, false}), "x.fa.cln");
    EXPECT_EQ(names.SearchedTextName("x.fa", {true, false}), "x.fa.cln.both");
    EXPECT_EQ(names.SearchedTextName("x.fa", {false, true}), "x.fa.cln.dna");
    // The braces give both strands first and DNA only second, while the name puts ".dna" before
    // ".both".
    EXPECT_EQ(names.SearchedTextName("x.fa", {true, true}), "x.fa.cln.dna.both");
    EXPECT_EQ(names.ArrayFile("x.fa", {true, true}), "x.fa.cln.dna.both.array");
}

// Random multi-record texts with IUPAC letters, in every form and both whole-sequence modes:
// match lengths position by position, the fast totals against the plain bisection, and the ACS
// length and distance against brute force.
TEST(CompareForm, RandomTextsMatchBruteForceInEveryForm) {
    const std::uint32_t seed = engine_test::TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 random(seed);
    // Four of the alphabets hold "#" and split the text into records at random places; "ACN" gives
    // a single record. The two with U test that it matches T in the DNA-only forms.
    const std::string alphabets[] = {"ACGT#", "ACGTN#", "ACGTURYKMBVDHNSW#", "ACN", "AT#NU"};
    const Form forms[] = {{true, false}, {false, true}, {true, true}};
    for (int round = 0; round < 45; ++round) {
        const std::string& letters = alphabets[round % 5];
        // The text has 2 to maxLength + 1 bytes with "#" at both ends. The shortest is "##", which
        // has no letters at all.
        auto text = [&](std::size_t maxLength) {
            std::string t = "#";
            t.resize(1 + random() % maxLength, 'A');
            for (std::size_t i = 1; i < t.size(); ++i) t[i] = letters[random() % letters.size()];
            return t + "#";
        };
        // A and B are drawn in separate statements, which fixes the order of the draws, so a seed
        // gives the same pair again.
        const std::string a = text(40);
        const std::string b = text(round < 20 ? 12 : 60);
        SCOPED_TRACE("A=" + a + " B=" + b);
        for (Form form : forms) {
            if (form.dna && (engine_test::DnaLetters(a) == 0 || engine_test::DnaLetters(b) == 0))
                continue;  // refused before any matching (see below)
            SCOPED_TRACE(FormName(form));
            // A new directory for each form means that the listing at the end shows only the files
            // of this form. Both modes run in it and are expected to share one array file.
            TempDir dir;
            engine_test::WritePrepared(dir, "a", a, false);
            engine_test::WritePrepared(dir, "b", b, false);
            for (bool noOverlap : {false, true}) {
                gengetopt_args_info options = FormOptions(form, noOverlap);
                Probe probe(options);
                testing::internal::CaptureStdout();
                probe.Load(dir.file("a"), dir.file("b"));
                testing::internal::GetCapturedStdout();
                for (std::uint32_t p = 0; p < a.size(); ++p) {
                    ASSERT_EQ(probe.MatchAt(p), engine_test::ReferenceFormMatch(a, p, b, form))
                        << "position " << p;
                }
                // Both ways of matching leave their result in m_total, so the bisection's total is
                // saved before ComputeMatches replaces it. The ACS length and distance read
                // afterwards therefore come from the fast matching.
                const std::uint64_t reference = probe.ReferenceTotal();
                probe.ComputeMatches();
                EXPECT_EQ(probe.Total(), reference);
                EXPECT_DOUBLE_EQ(probe.GetACSLength(),
                                 engine_test::ReferenceFormAcs(a, b, noOverlap, form));
                EXPECT_DOUBLE_EQ(probe.GetDistance(),
                                 engine_test::ReferenceFormDistance(a, b, noOverlap, form));
            }
            // The form's own suffix array file, never the forward one.
            EXPECT_EQ(dir.files(), (std::vector<std::string>{
                                       "a.cln", "b.cln",
                                       CDerivedNames().ArrayFile("b", {form.both, form.dna})}));
        }
    }
}

// A sequence against its own reverse strand: with both strands every position matches to the
// end of its record, as against itself.
TEST(CompareForm, SequenceAgainstItsReverseStrandMatchesWholeRuns) {
    const std::uint32_t seed = engine_test::TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 random(seed);
    // U is left out because its complement A turns back into T, so a text with U would not return
    // to itself after two reversals. The other letters here pair up both ways or, like N, stay as
    // they are.
    const std::string letters = "ACGTNRYKMBVDH";
    std::string a = "#";
    for (int record = 0; record < 4; ++record) {
        const std::size_t length = 1 + random() % 300;
        for (std::size_t i = 0; i < length; ++i) a += letters[random() % letters.size()];
        a += "#";
    }
    TempDir dir;
    engine_test::WritePrepared(dir, "a", a, false);
    engine_test::WritePrepared(dir, "b", engine_test::ReferenceReverseStrand(a), false);
    for (bool dna : {false, true}) {
        gengetopt_args_info options = FormOptions({true, dna}, false);
        Probe probe(options);
        testing::internal::CaptureStdout();
        probe.Load(dir.file("a"), dir.file("b"));
        testing::internal::GetCapturedStdout();
        // With DNA only, a letter other than A, C, G or T ends a match just as "#" does. For
        // "#ACNG#" the match at position 1 would be 2 long, against 4 otherwise. The text ends in
        // "#", so the search finds a stop from every position, and a position on a stop expects
        // length 0.
        const std::string stop = dna ? "#NRYKMBVDH" : "#";
        for (std::uint32_t p = 0; p < a.size(); ++p) {
            const std::size_t end = a.find_first_of(stop, p);
            ASSERT_EQ(probe.MatchAt(p), end - p) << "position " << p << (dna ? " DNA only" : "");
        }
    }
}

// Sampling: a window of n - 1 bytes can only start at 0, so each sample measures A's prefix; a
// window without any A, C, G, T or U counts as an empty window.
TEST(CompareForm, SamplingWindowsInEveryForm) {
    struct Case {
        std::string a, b;
        Form form;
        bool noOverlap;
    } cases[] = {
        {"#ACGTTGCANNAC#GGT#", "#TTGCAACGT#ACC#", {true, false}, false},
        {"#ACGTTGCANNAC#GGT#", "#TTGCAACGT#ACC#", {true, true}, true},
        {"#ACGUUGCANNAC#GGT#", "#TTGCAACGT#ACC#", {false, true}, false},
        {"NNNNNNNA", "#ACGT#", {false, true}, false},
        {"NNNNNNNA", "#ACGT#", {true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " against " + c.b + FormName(c.form) +
                     (c.noOverlap ? " no-overlap" : ""));
        TempDir dir;
        engine_test::WritePrepared(dir, "a", c.a, false);
        engine_test::WritePrepared(dir, "b", c.b, false);
        gengetopt_args_info options = FormOptions(c.form, c.noOverlap);
        options.samples_given = options.sample_size_given = 1;
        // "NNNNNNNA" gives a window of 7 bytes, all N. The whole sequence still has one A, so it
        // is not refused for lacking letters, and the empty window is reached only in sampling.
        options.sample_size_arg = static_cast<int>(c.a.size()) - 1;
        CSamplesDistanceCalculator calculator(options, 0);
        testing::internal::CaptureStdout();
        calculator.Load(dir.file("a"), dir.file("b"));
        calculator.PrepareSampling(dir.file("a"));
        // One window start only: the text is one byte longer than the window.
        calculator.TakeSample(0, 0);
        // The second sample measures the same window again, so the means must equal the values of
        // that single window.
        calculator.TakeSample(0, 1);
        testing::internal::GetCapturedStdout();
        // In the first three cases the window loses the closing "#", so its last record ends at
        // the end of the text instead of at a separator.
        const std::string window = c.a.substr(0, c.a.size() - 1);
        EXPECT_DOUBLE_EQ(calculator.MeanACSLength(),
                         engine_test::ReferenceFormAcs(window, c.b, c.noOverlap, c.form));
        EXPECT_DOUBLE_EQ(calculator.MeanDistance(),
                         engine_test::ReferenceFormDistance(window, c.b, c.noOverlap, c.form));
    }
}

// With DNA only, a sequence without any of the letters compared ends the run, naming it.
TEST(CompareForm, SequenceWithoutDnaLettersEndsTheRun) {
    // When neither sequence has letters, the message is expected to name A; B is named only when A
    // has some.
    for (bool lettersInA : {false, true}) {
        TempDir dir;
        engine_test::WritePrepared(dir, "a", lettersInA ? "#ACG#" : "#NNRY#", false);
        engine_test::WritePrepared(dir, "b", "#NNN#", false);
        const std::string named = dir.file(lettersInA ? "b" : "a");
        // The capture starts before the fork so that the child inherits the redirected output and
        // the parent can read what it wrote.
        testing::internal::CaptureStdout();
        const pid_t child = fork();
        if (child == 0) {
            gengetopt_args_info options = FormOptions({false, true}, false);
            CPWDistanceCalculator calculator(options);
            const int exited = velmor_test::StatusAsTheProgram(
                [&] { calculator.Load(dir.file("a"), dir.file("b")); });
            // _Exit need not flush the stream buffers, so the message is flushed first. Leaving
            // this way also keeps the child from running the rest of the test.
            std::cout.flush();
            std::_Exit(exited);
        }
        int status = 0;
        // Waiting first makes sure that the child's output is complete before it is read.
        waitpid(child, &status, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Reading files: " + dir.file("a") + " (seq A) and " + dir.file("b") +
                      " (seq B).\nclean overidden.CPWDistanceCalculator: " + named +
                      " holds no A, C, G, T or U to compare with --dna-only. Bailing out...\n");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    }
}

}  // namespace
