// gzip-compressed FASTA input and clean files that follow their FASTA files: the clean text of a
// compressed file is that of the plain one, a cut or damaged stream fails naming the file and
// leaves no clean file, and a clean file older than its FASTA file is made again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "derived_files/clean_file.hpp"
#include "failures/run_failure.hpp"
#include "gzip_text.hpp"
#include "match_oracles.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::Gzip;
using velmor_test::TempDir;

// Cleans dir/name as a run does, a failure printed as the run prints it; returns standard
// output, and the exit status of a failure (0 for none) in status.
std::string Clean(const TempDir& dir, const std::string& name, std::string* err = nullptr,
                  int* status = nullptr) {
    CFastaCleaner cleaner;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        cleaner(dir.file(name));
        if (status != nullptr) *status = 0;
    } catch (const velmor::RunFailure& failure) {
        failure.Print(std::cout, std::cout);
        if (status != nullptr) *status = failure.Status();
    }
    const std::string errText = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = errText;
    return testing::internal::GetCapturedStdout();
}

std::string RandomFasta(std::mt19937& random, std::size_t records) {
    std::string fasta;
    for (std::size_t r = 0; r < records; ++r) {
        fasta += ">record " + std::to_string(r) + "\n";
        const std::size_t length = random() % 5000;
        for (std::size_t i = 0; i < length; ++i) {
            fasta += "ACGTNacgtn"[random() % 10];
            if (i % 60 == 59) fasta += "\n";
        }
        fasta += "\n";
    }
    return fasta;
}

TEST(FastaSource, CompressedInputGivesThePlainClean) {
    const std::uint32_t seed = engine_test::TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 random(seed);
    const std::string one = RandomFasta(random, 3);
    const std::string two = RandomFasta(random, 2);
    struct Case {
        const char* what;
        std::string fasta;  // the text the file holds
        std::string file;   // the bytes on disk
    } cases[] = {
        {"plain", one + two, one + two},
        {"one member", one + two, Gzip(one + two)},
        {"two members", one + two, Gzip(one) + Gzip(two)},
        {"empty member first", one, Gzip("") + Gzip(one)},
        {"only the magic of an empty text", "", Gzip("")},
        {"one byte that starts the magic", "\x1f", "\x1f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("plain.fa", c.fasta);
        dir.write("s.fa.gz", c.file);
        Clean(dir, "plain.fa");
        EXPECT_EQ(Clean(dir, "s.fa.gz"),
                  "CFastaCleaner: Cleaning file " + dir.file("s.fa.gz") + "...Done.\n");
        EXPECT_EQ(dir.read("s.fa.gz.cln"), dir.read("plain.fa.cln"));
    }
}

TEST(FastaSource, CutOrDamagedStreamFailsNamingTheFileAndLeavesNoCleanFile) {
    const std::string whole = Gzip(">s\n" + std::string(20000, 'A') + "CGT\n");
    std::string damaged = whole;
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() / 2 + 1] ^= 0x55;
    std::string badCheck = whole;
    badCheck[badCheck.size() - 6] ^= 1;  // the CRC of the data
    struct Case {
        const char* what;
        std::string file;
        const char* problem;
    } cases[] = {
        {"magic only", whole.substr(0, 2), "Truncated gzip data in fasta file"},
        {"header only", whole.substr(0, 10), "Truncated gzip data in fasta file"},
        {"cut in the data", whole.substr(0, whole.size() / 2), "Truncated gzip data in fasta file"},
        {"cut in the trailer", whole.substr(0, whole.size() - 1),
         "Truncated gzip data in fasta file"},
        {"second member cut", whole + whole.substr(0, 12), "Truncated gzip data in fasta file"},
        {"damaged data", damaged, "Damaged gzip data in fasta file"},
        {"wrong check value", badCheck, "Damaged gzip data in fasta file"},
        {"not gzip after the magic", std::string("\x1f\x8b") + "plain text, not deflate",
         "Damaged gzip data in fasta file"},
        {"other bytes after a member", whole + ">t\nACGT\n", "Damaged gzip data in fasta file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("s.fa.gz", c.file);
        std::string err;
        int status = -1;
        EXPECT_EQ(Clean(dir, "s.fa.gz", &err, &status),
                  "CFastaCleaner: Cleaning file " + dir.file("s.fa.gz") + "...\n");
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, "CFastaCleaner: " + std::string(c.problem) +
                           "\nFilename: " + dir.file("s.fa.gz") + "\n");
        EXPECT_EQ(dir.files(), std::vector<std::string>{"s.fa.gz"});
    }
}

// As make does: a clean file older than its FASTA file is made again, with the usual messages;
// one whose FASTA file is gone is used as it is.
TEST(FastaSource, CleanFileFollowsItsFastaFile) {
    namespace fs = std::filesystem;
    TempDir dir;
    dir.write("s.fa", ">s\nACGT\n");
    const std::string cleaning = "CFastaCleaner: Cleaning file " + dir.file("s.fa") + "...Done.\n";
    EXPECT_EQ(Clean(dir, "s.fa"), cleaning);
    EXPECT_EQ(Clean(dir, "s.fa"), "");

    dir.write("s.fa", ">s\nTTTT\n");
    fs::last_write_time(dir.file("s.fa.cln"),
                        fs::last_write_time(dir.file("s.fa")) - std::chrono::seconds(10));
    EXPECT_EQ(Clean(dir, "s.fa"), cleaning);
    EXPECT_EQ(dir.read("s.fa.cln"), "#TTTT#");
    EXPECT_EQ(Clean(dir, "s.fa"), "");  // now newer than its FASTA file

    // Equal times are not older; a clean file made by hand after its FASTA file is kept.
    dir.write("s.fa.cln", "#MADE#");
    fs::last_write_time(dir.file("s.fa"), fs::last_write_time(dir.file("s.fa.cln")));
    EXPECT_EQ(Clean(dir, "s.fa"), "");
    EXPECT_EQ(dir.read("s.fa.cln"), "#MADE#");

    dir.remove("s.fa");
    EXPECT_EQ(Clean(dir, "s.fa"), "");
    EXPECT_EQ(dir.read("s.fa.cln"), "#MADE#");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"s.fa.cln", "s.fa.cln.from"}));
}

}  // namespace
