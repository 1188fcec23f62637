// Whole-sequence mode through the real binary: the console text of a run, reuse and rebuilding
// of derived files, the loader's refusals, and random FASTA sets against brute-force matching.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "run_velmor.hpp"
#include "test_seed.hpp"

namespace {

using engine_e2e::WholeSequenceListings;
using velmor_test::run_velmor;
using velmor_test::TempDir;

// A run walks the matrix row by row, the row's file as seq A and the column's as seq B, so a
// two-file run prints kDiagonalA, kReadingAB, kReadingBA and kDiagonalB in that order.
const char kReadingAB[] = "Reading files: a.fa (seq A) and b.fa (seq B).\n";
const char kReadingBA[] = "Reading files: b.fa (seq A) and a.fa (seq B).\n";
const char kDiagonalA[] = "Reading files: a.fa (seq A) and a.fa (seq B).\nSame files...\n";
const char kDiagonalB[] = "Reading files: b.fa (seq A) and b.fa (seq B).\nSame files...\n";
// Printed only when a suffix array is built; a run that finds a usable array file goes straight to
// "Done reading. ".
const char kBuilt[] = "Constructing suffix array...Writing to file...Done.\n";

// The lower-case b.fa makes the upper-casing of the cleaner visible, and its clean text is a
// prefix of the other's apart from the closing "#".
void WriteWorkedPair(const TempDir& dir) {
    dir.write("a.fa", ">x\nACGT\n");  // #ACGT#
    dir.write("b.fa", ">y\nacg\n");   // #ACG#
    dir.write("list", "a.fa b.fa\n");
}

// Runs the same pair three times per mode: from nothing, with all derived files present, and with
// cleaning overridden. The matrices must be the same each time; only the progress text may change.
TEST(EngineWholeE2E, TwoFileRunConsoleAndReuse) {
    TempDir dir;
    WriteWorkedPair(dir);
    const std::vector<std::string> names = {"a.fa", "b.fa"};
    const std::vector<std::string> texts = {"#ACGT#", "#ACG#"};
    for (bool noOverlap : {false, true}) {
        SCOPED_TRACE(noOverlap ? "no-overlap" : "overlap");
        // The second mode would otherwise find the files left by the first, and its first run
        // would print no cleaning or building.
        for (const char* name : {"a.fa.cln", "b.fa.cln", "a.fa.cln.array", "b.fa.cln.array"})
            dir.remove(name);
        std::vector<std::string> args = {"-a", "list", "-A", "acs.txt"};
        if (noOverlap) args.push_back("-n");
        const std::string listings = WholeSequenceListings(names, texts, noOverlap);

        auto run = run_velmor(dir, args);
        // Both files are cleaned when the first unequal pair is loaded, but only the array of seq
        // B is built there. The array of a.fa therefore follows in the swapped pair, which has
        // nothing left to clean.
        EXPECT_EQ(run.out, std::string(kDiagonalA) + kReadingAB +
                               "cleaning fasta.CFastaCleaner: Cleaning file a.fa...Done.\n"
                               "CFastaCleaner: Cleaning file b.fa...Done.\n" +
                               kBuilt + "Done reading. \n" + kReadingBA + "cleaning fasta." +
                               kBuilt + "Done reading. \n" + kDiagonalB + listings);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(dir.read("a.fa.cln"), "#ACGT#");
        EXPECT_EQ(dir.read("b.fa.cln"), "#ACG#");
        EXPECT_EQ(dir.read("b.fa.cln.array"), engine_test::SuffixArrayFile("#ACG#"));
        // The worked pair itself: row a, column b of the unsymmetrised ACS lengths.
        EXPECT_NE(run.out.find(noOverlap ? "ACS length matrix:\n==================\n0 1.2 \n"
                                         : "ACS length matrix:\n==================\n0 1 \n"),
                  std::string::npos);

        // Everything derived is now on disk and reused.
        run = run_velmor(dir, args);
        // "cleaning fasta." is still printed when the clean files are reused; what disappears are
        // the per-file cleaning lines and kBuilt.
        EXPECT_EQ(run.out, std::string(kDiagonalA) + kReadingAB +
                               "cleaning fasta.Done reading. \n" + kReadingBA +
                               "cleaning fasta.Done reading. \n" + kDiagonalB + listings);
        // args keeps its earlier options, so this third run differs from the second by -C alone.
        args.push_back("-C");
        run = run_velmor(dir, args);
        EXPECT_EQ(run.out, std::string(kDiagonalA) + kReadingAB +
                               "clean overidden.Done reading. \n" + kReadingBA +
                               "clean overidden.Done reading. \n" + kDiagonalB + listings);
        EXPECT_EQ(run.status, 0);
    }
}

// A pair counts as the same file by its name as spelled, not by path or contents: ./a.fa is the
// very file a.fa, and c.fa is a copy of it, yet both are measured against a.fa.
TEST(EngineWholeE2E, DifferentNamesOfEqualContentsAreMeasured) {
    TempDir dir;
    dir.write("a.fa", ">x\nACGTTGCA\n");
    dir.write("c.fa", ">x\nACGTTGCA\n");
    dir.write("list", "a.fa ./a.fa c.fa\n");
    const auto run = run_velmor(dir, {"-a", "list"});
    EXPECT_EQ(run.status, 0);
    // Only the three diagonal pairs are "Same files...".
    std::size_t same = 0;
    // Each search starts one past the last hit, so every occurrence is counted once. Three names
    // give nine pairs, of which three lie on the diagonal.
    for (std::size_t at = run.out.find("Same files..."); at != std::string::npos;
         at = run.out.find("Same files...", at + 1)) {
        ++same;
    }
    EXPECT_EQ(same, 3u);
    EXPECT_NE(run.out.find("Reading files: a.fa (seq A) and ./a.fa (seq B).\ncleaning fasta."),
              std::string::npos);
    const std::string text = "#ACGTTGCA#";
    // If the title were missing, find would give npos and substr would throw, so a run without
    // matrices fails here rather than comparing nothing.
    EXPECT_EQ(run.out.substr(run.out.find("Distance matrix:")),
              WholeSequenceListings({"a.fa", "./a.fa", "c.fa"}, {text, text, text}, false));
    // Equal texts must have a distance above 0 in the reference, or the listing above could not
    // tell a measured pair from one skipped as the same file.
    EXPECT_GT(engine_test::ReferenceDistance(text, text, false), 0.0);
}

// Only clean files are written, no FASTA: with -C the run takes them as they stand, which is the
// way to hand it a text of no bytes at all, without even a "#".
TEST(EngineWholeE2E, EmptyCleanTextBGivesZeroDistance) {
    for (bool noOverlap : {false, true}) {
        SCOPED_TRACE(noOverlap ? "no-overlap" : "overlap");
        TempDir dir;
        dir.write("a.fa.cln", "#AC#");
        dir.write("b.fa.cln", "");
        dir.write("list", "a.fa b.fa\n");
        std::vector<std::string> args = {"-a", "list", "-C"};
        if (noOverlap) args.push_back("-n");
        const auto run = run_velmor(dir, args);
        EXPECT_EQ(run.status, 0);
        // A division by a zero length or the logarithm of zero would reach the listing as one of
        // these words.
        EXPECT_EQ(run.out.find("nan"), std::string::npos);
        EXPECT_EQ(run.out.find("inf"), std::string::npos);
        EXPECT_EQ(run.out.substr(run.out.find("Distance matrix:")),
                  WholeSequenceListings({"a.fa", "b.fa"}, {"#AC#", ""}, noOverlap));
        EXPECT_EQ(dir.read("b.fa.cln.array"), "");
    }
}

TEST(EngineWholeE2E, MissingCleanFileEndsTheRun) {
    TempDir dir;
    dir.write("a.fa.cln", "#AC#");
    dir.write("list", "a.fa b.fa\n");
    const auto run = run_velmor(dir, {"-a", "list", "-C"});
    // The diagonal pair passes without b.fa.cln; the first pair that needs it ends the run. The
    // message goes to standard output, so standard error stays empty.
    EXPECT_EQ(run.out, std::string(kDiagonalA) + kReadingAB +
                           "clean overidden.CPWDistanceCalculator: Problem opening clean file "
                           "b.fa.cln\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 2);
    // The folder holds just what the test put there: the run stopped before writing a suffix array
    // or a distance file.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"a.fa.cln", "list"}));
}

// A quiet run takes the suffix arrays it builds from its joined index; a run that prints its loop
// sorts each text alone. Both leave the same files, whatever the form compared, the threads and
// the bytes of the texts: FASTA with records, N runs, empty records and lower case; clean files
// given with -C that hold bytes below "#" (which the index cannot order as their own); velmor
// dist keeping them in an index folder.
TEST(EngineWholeE2E, QuietRunLeavesTheSuffixArraysOfALoudOne) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    // Each letter becomes N one time in nine, otherwise lower case one time in five. After about
    // one letter in sixty the record breaks off, either with an empty record e before f or with a
    // run of N before g. Every call draws anew from rng, so files made from one ancestor differ.
    auto fasta = [&](const std::string& from) {
        std::string text = ">r\n";
        for (char c : from) {
            text += rng() % 9 == 0 ? 'N' : rng() % 5 == 0 ? static_cast<char>(std::tolower(c)) : c;
            if (rng() % 60 == 0) text += rng() % 3 == 0 ? "\n>e\n>f\n" : "\nNNNNNN\n>g\n";
        }
        return text + "\n";
    };
    // A shared ancestor gives the four files long common matches, which unrelated random texts
    // would hardly have.
    std::string ancestor(400, 'A');
    for (char& c : ancestor) c = "ACGT"[rng() % 4];
    const std::vector<std::string> names = {"a.fa", "b.fa", "c.fa", "d.fa"};
    auto write = [&](const TempDir& dir) {
        for (const std::string& name : names) dir.write(name, fasta(ancestor));
        dir.write("list", "a.fa b.fa c.fa d.fa\n");
    };
    // The lists of names are compared first, since a file missing on one side could not be
    // compared. A failed ASSERT leaves only this lambda, and the test goes on with the next form.
    auto same = [](const TempDir& loud, const TempDir& quiet) {
        ASSERT_EQ(loud.files(), quiet.files());
        for (const std::string& name : loud.files())
            EXPECT_EQ(velmor_test::ComparableContent(name, quiet.read(name)),
                      velmor_test::ComparableContent(name, loud.read(name)))
                << name;
    };
    // Both runs of a form get the same options, the seed included, and differ only in -q.
    const std::vector<std::vector<std::string>> forms = {{},
                                                         {"-r"},
                                                         {"-d"},
                                                         {"-r", "-d"},
                                                         {"-r", "-t", "1"},
                                                         {"-r", "-n"},
                                                         {"-s", "3", "-S", "50", "--seed", "5"}};
    for (const auto& form : forms) {
        std::string shown;
        for (const std::string& word : form) shown += word + " ";
        SCOPED_TRACE(shown);
        TempDir loud, quiet;
        write(loud);
        // Copied, not written again: a second call of write would draw other random numbers and
        // give quiet different inputs.
        for (const std::string& name : loud.files()) quiet.write(name, loud.read(name));
        std::vector<std::string> args = {"-a", "list"};
        args.insert(args.end(), form.begin(), form.end());
        ASSERT_EQ(run_velmor(loud, args).status, 0);
        args.push_back("-q");
        const auto run = run_velmor(quiet, args);
        // Joining both streams checks in one step that a quiet run prints nothing at all.
        EXPECT_EQ(run.out + run.err, "");
        ASSERT_EQ(run.status, 0);
        same(loud, quiet);
    }
    {
        SCOPED_TRACE("clean files with bytes below #");
        TempDir loud, quiet;
        for (const TempDir* dir : {&loud, &quiet}) {
            // "!" is 0x21 and "#" is 0x23, so this text has a byte that sorts before the
            // separator. Cleaning keeps letters only and would drop it, hence the clean files and
            // -C.
            dir->write("a.fa.cln", "#AC!GT\x01A#");
            dir->write("b.fa.cln", "#ACGTA#");
            dir->write("list", "a.fa b.fa\n");
        }
        ASSERT_EQ(run_velmor(loud, {"-a", "list", "-C", "-r"}).status, 0);
        ASSERT_EQ(run_velmor(quiet, {"-a", "list", "-C", "-r", "-q"}).status, 0);
        same(loud, quiet);
    }
    {
        SCOPED_TRACE("velmor dist --index-dir");
        TempDir loud, quiet;
        write(loud);
        for (const std::string& name : loud.files()) quiet.write(name, loud.read(name));
        for (const TempDir* dir : {&loud, &quiet})
            ASSERT_EQ(mkdir(dir->file("idx").c_str(), 0700), 0);
        // Here the quiet run is the plain one: dist takes its files as arguments and prints its
        // loop only with -v, the reverse of -q above.
        const std::vector<std::string> args = {"dist", "--index-dir=idx", "a.fa", "b.fa", "c.fa"};
        std::vector<std::string> verbose = args;
        verbose.push_back("-v");
        ASSERT_EQ(run_velmor(loud, verbose).status, 0);
        ASSERT_EQ(run_velmor(quiet, args).status, 0);
        same(loud, quiet);
        // The index folder's names hold a digest of the input's path, and its origin records the
        // path: the clean texts and suffix arrays are compared, by the names less the digest.
        const auto inIndex = [](const TempDir& dir) {
            // Keyed by the shortened name, the map makes the comparison independent of the order
            // in which the directory is listed, which is unspecified.
            std::map<std::string, std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(dir.file("idx"))) {
                const std::string name = entry.path().filename().string();
                // The size test comes first because size() - 5 is unsigned and would wrap round
                // for a shorter name.
                if (name.size() > 5 && name.substr(name.size() - 5) == ".from") continue;
                // Finds the second dot, which precedes the digest, and cuts from there to the next
                // dot: a.fa.DIGEST.cln becomes a.fa.cln. This relies on input names with exactly
                // one dot.
                const std::size_t digest = name.find('.', name.find('.') + 1);
                files[name.substr(0, digest) + name.substr(name.find('.', digest + 1))] =
                    dir.read("idx/" + name);
            }
            return files;
        };
        // Three inputs with a clean text and a suffix array each. Without this count two empty
        // maps would pass as equal, and names that fell together after the cut would go unnoticed.
        EXPECT_EQ(inIndex(loud).size(), 6u);
        EXPECT_TRUE(inIndex(loud) == inIndex(quiet));
    }
}

// A suffix array file is reused only if its size fits the clean text; otherwise it is built again
// and overwritten.
TEST(EngineWholeE2E, SuffixArrayFileOfWrongSizeIsRebuilt) {
    TempDir dir;
    WriteWorkedPair(dir);
    ASSERT_EQ(run_velmor(dir, {"-a", "list"}).status, 0);
    const std::string good = dir.read("b.fa.cln.array");
    // Empty, cut inside an entry, one entry short, one entry too many.
    for (std::size_t size : {std::size_t{0}, std::size_t{3}, good.size() - 4, good.size() + 4}) {
        SCOPED_TRACE("size " + std::to_string(size));
        std::filesystem::resize_file(dir.file("b.fa.cln.array"), size);
        const auto run = run_velmor(dir, {"-a", "list"});
        // Only the text before the swapped pair is compared, as that is where the array of b.fa is
        // loaded. Each pass starts from a good file because the run before has rebuilt it.
        EXPECT_EQ(
            run.out.substr(0, run.out.find(kReadingBA)),
            std::string(kDiagonalA) + kReadingAB + "cleaning fasta." + kBuilt + "Done reading. \n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(dir.read("b.fa.cln.array"), good);
        EXPECT_EQ(run.out.substr(run.out.find("Distance matrix:")),
                  WholeSequenceListings({"a.fa", "b.fa"}, {"#ACGT#", "#ACG#"}, false));
    }
}

TEST(EngineWholeE2E, FailedCleanFileWriteLeavesNothingBehind) {
    // A file size limit of one 512-byte block stops the clean file while the captured console
    // streams stay below it; ignoring SIGXFSZ turns the limit into a write error.
    TempDir dir;
    WriteWorkedPair(dir);
    // Replaces the short a.fa: its clean text has 4002 bytes, well over the limit of 512. The
    // inputs are written before the limit applies.
    dir.write("a.fa", ">x\n" + std::string(4000, 'A') + "\n");
    // The word after the script becomes $0, so the path of the binary needs no quoting inside it.
    // exec puts the binary in the shell's place, keeping the ignored signal and the limit and
    // making the status its own.
    const auto run = velmor_test::run_program(
        dir, {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" -a list",
              velmor_test::velmor_binary()});
    EXPECT_EQ(run.out, std::string(kDiagonalA) + kReadingAB +
                           "cleaning fasta.CFastaCleaner: Cleaning file a.fa...\n");
    EXPECT_EQ(run.err, "CFastaCleaner: Error writing clean file\nFilename: a.fa.cln...\n");
    EXPECT_EQ(run.status, 2);
    // The part of a.fa.cln written before the error is gone too; a later run could otherwise take
    // it for a finished clean file.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"a.fa", "b.fa", "list"}));
}

TEST(EngineWholeE2E, RandomFastaSetsMatchBruteForce) {
    const unsigned seed = velmor_test::test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Besides letters in both cases there are characters the cleaner drops: "-", "*", "1", the
    // blank and the carriage return. N is a letter and stays.
    const std::string letters = "ACGTacgtN-*1 \r";
    for (int round = 0; round < 6; ++round) {
        TempDir dir;
        const std::size_t count = 2 + random() % 3;
        std::vector<std::string> names;
        std::vector<std::string> texts;
        std::string list;
        for (std::size_t f = 0; f < count; ++f) {
            std::string fasta;
            // Grown alongside fasta as its expected clean text: a record ">rec0 a>b" with the line
            // "Ac-" gives "#AC#". No records at all give an empty file and "#".
            std::string clean;
            const int records = random() % 4;
            for (int r = 0; r < records; ++r) {
                // The second ">" stands inside the header line and must not start another record.
                fasta += ">rec" + std::to_string(r) + " a>b\n";
                clean += "#";
                for (int line = random() % 3; line > 0; --line) {
                    for (int k = random() % 25; k > 0; --k) {
                        // Odd rounds draw from the first four letters only, which gives longer
                        // matches; even rounds use the whole set.
                        const char c = letters[random() % (round % 2 ? 4 : letters.size())];
                        fasta += c;
                        if (std::isalpha(static_cast<unsigned char>(c))) {
                            clean += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                        }
                    }
                    fasta += "\n";
                }
            }
            // Each record has put a "#" before its letters, and this one closes the last, so r
            // records give r + 1 of them.
            clean += "#";
            const std::string name = "s" + std::to_string(f) + ".fa";
            dir.write(name, fasta);
            names.push_back(name);
            texts.push_back(clean);
            list += name + "\n";
        }
        dir.write("list", list);
        // Both modes run in the same folder, so the second one also works from the derived files
        // of the first.
        for (bool noOverlap : {false, true}) {
            SCOPED_TRACE("round " + std::to_string(round) + (noOverlap ? " no-overlap" : ""));
            std::vector<std::string> args = {"-a", "list"};
            if (noOverlap) args.push_back("-n");
            const auto run = run_velmor(dir, args);
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            // Checked before the matrices, so that a fault in cleaning shows as such and not just
            // as a wrong distance.
            for (std::size_t f = 0; f < count; ++f)
                EXPECT_EQ(dir.read(names[f] + ".cln"), texts[f]);
            EXPECT_EQ(run.out.substr(run.out.find("Distance matrix:")),
                      WholeSequenceListings(names, texts, noOverlap));
        }
    }
}

}  // namespace
