// Runs that run out of memory, at every stage in turn: under an address-space limit raised step
// by step, each run either completes with the right matrices or ends with its message and
// status, never with a crash or a runtime abort, and leaves no broken or temporary file.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "faults_support.hpp"
#include "gzip_text.hpp"
#include "run_velmor.hpp"

namespace {

using faults_test::Contents;
using faults_test::Listings;
using velmor_test::RunResult;
using velmor_test::TempDir;

constexpr std::size_t kBases = 600000;
constexpr long kStepKb = 512;

RunResult RunLimited(const TempDir& dir, long limitKb, const std::string& args) {
    return velmor_test::run_program(
        dir, {"/bin/sh", "-c", "ulimit -v " + std::to_string(limitKb) + "; exec \"$0\" " + args,
              velmor_test::velmor_binary()});
}

TEST(FaultsMemory, RunsShortOfMemoryEndInAnOrderlyWayAtEveryStage) {
    TempDir dir;
    // Sanitizer builds reserve far more address space than any limit worth trying.
    if (RunLimited(dir, 65536, "--version").status != 0)
        GTEST_SKIP() << "the binary does not start under an address-space limit of 64 MB";
    dir.write("a.fa", faults_test::RandomDnaFasta("a", kBases, 61));
    dir.write("b.fa", faults_test::RandomDnaFasta("b", kBases, 62));
    dir.write("list", "a.fa b.fa\n");
    const auto clean = velmor_test::run_velmor(dir, {"-a", "list"});
    ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
    const auto expectedFiles = Contents(dir);
    const std::set<std::string> inputs = {"a.fa", "b.fa", "list"};

    // The smallest limit under which the program starts and can still report a failure (a
    // missing argument file): below it not even the message of a failure has room.
    long floorKb = 2048;
    while (RunLimited(dir, floorKb, "--version").status != 0 ||
           RunLimited(dir, floorKb, "-a missing.list").status != 2) {
        floorKb += kStepKb;
    }

    bool completed = false;
    for (long limit = floorKb; limit <= floorKb + 131072 && !completed; limit += kStepKb) {
        for (const auto& file : expectedFiles) {
            if (inputs.count(file.first) == 0) dir.remove(file.first);
        }
        // One thread: every further thread reserves its own stack of address space.
        const auto run = RunLimited(dir, limit, "-t 1 -a list");
        SCOPED_TRACE("limit " + std::to_string(limit) + " KB, status " +
                     std::to_string(run.status) + ", stderr " + run.err);
        std::string shown = run.out.substr(0, run.out.find("Distance matrix:"));
        if (!shown.empty()) shown.pop_back();  // the last line end
        std::cout << "[ memory ] " << limit << " KB: status " << run.status << " after \""
                  << shown.substr(shown.rfind('\n') + 1) << "\"\n";
        switch (run.status) {
            case 0:
                completed = true;
                EXPECT_EQ(Listings(run.out), Listings(clean.out));
                EXPECT_EQ(run.err, "");
                break;
            case 1:  // inside the suffix sorting
                EXPECT_EQ(run.out.substr(run.out.rfind("Constructing suffix array...")),
                          "Constructing suffix array...\nstd::bad_alloc\n");
                EXPECT_EQ(run.err, "");
                break;
            case 2:
                EXPECT_EQ(run.err, "Velmor: not enough memory to continue.\n");
                break;
            default:
                ADD_FAILURE() << "unexpected end: " << run.out << run.err;
        }
        // Files under final names are complete; no temporary is left.
        for (const auto& file : Contents(dir)) {
            EXPECT_TRUE(expectedFiles.count(file.first) == 1 &&
                        expectedFiles.at(file.first) == file.second)
                << file.first;
        }
    }
    EXPECT_TRUE(completed) << "no limit up to 128 MB above the floor let the run complete";
}

// A small gzip file that inflates to far more letters than the memory budget allows: inflating
// stops at the budget's share of one text, with its message, long before the letters are all
// out (a 29 KB file of 30 MB letters once held them all, whatever --memory said).
TEST(FaultsMemory, GzipDataBeyondTheMemoryBudgetIsRefusedWhileInflating) {
    TempDir dir;
    dir.write("bomb.fa.gz", velmor_test::Gzip(">x\n" + std::string(30000000, 'A') + "\n"));
    dir.write("b.fa", ">b\nACGTTGCA\n");
    const RunResult run = velmor_test::run_velmor(dir, {"-m", "64M", "bomb.fa.gz", "b.fa"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out,
              "Reading files: bomb.fa.gz (seq A) and bomb.fa.gz (seq B).\nSame files...\n"
              "Reading files: bomb.fa.gz (seq A) and b.fa (seq B).\n"
              "cleaning fasta.CFastaCleaner: Cleaning file bomb.fa.gz...\n");
    EXPECT_EQ(run.err,
              "CFastaCleaner: Clean text of gzip data too long for the memory budget of 67108864 "
              "bytes (--memory); texts may hold 11184810 bytes each\nFilename: bomb.fa.gz\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"b.fa", "bomb.fa.gz"}));
}

}  // namespace
