// Two runs started together over the same inputs race to build the same clean files and suffix
// array files: both must succeed with the matrices and files of a run made alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using faults_test::Contents;
using faults_test::Listings;
using velmor_test::TempDir;

constexpr std::size_t kBases = 150000;

void WriteInputs(const TempDir& dir) {
    dir.write("a.fa", faults_test::RandomDnaFasta("a", kBases, 31));
    dir.write("b.fa", faults_test::RandomDnaFasta("b", kBases, 32));
    dir.write("c.fa", faults_test::RandomDnaFasta("c", kBases, 33));
    dir.write("list", "a.fa b.fa c.fa\n");
}

TEST(FaultsConcurrent, TwoRunsOverTheSameInputsBothGiveTheResultsOfARunAlone) {
    TempDir reference;
    WriteInputs(reference);
    const std::vector<std::string> args = {"-a", "list", "-A", "out.acs"};
    const auto alone = velmor_test::run_velmor(reference, args);
    ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
    const auto expectedFiles = Contents(reference);

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        WriteInputs(dir);
        auto first = velmor_test::start_velmor(dir, args);
        auto second = velmor_test::start_velmor(dir, args);
        // Which run cleans or builds a file first differs from round to round, and so does the
        // progress text; the results may not.
        for (const auto& run : {first.wait(), second.wait()}) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(Listings(run.out), Listings(alone.out));
        }
        // Each file is the one a run alone writes, and no temporary is left behind.
        const auto files = Contents(dir);
        EXPECT_EQ(files.size(), expectedFiles.size());
        for (const auto& file : files) {
            EXPECT_TRUE(expectedFiles.count(file.first) == 1 &&
                        expectedFiles.at(file.first) == file.second)
                << file.first;
        }
    }
}

}  // namespace
