// Sampling runs with a run seed: the same seed gives the same bytes whatever the threads and
// the derived files already on disk; the replicate file holds every sample's matrix, whose mean
// is the distance matrix; "-" sends a matrix to standard output.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::RunResult;
using velmor_test::TempDir;

constexpr int kSamples = 5;

void WriteInputs(const TempDir& dir) {
    dir.write("a.fa", faults_test::RandomDnaFasta("a", 300000, 71));
    dir.write("b.fa", faults_test::RandomDnaFasta("b", 250000, 72));
    dir.write("c.fa", faults_test::RandomDnaFasta("c", 200000, 73));
}

std::vector<std::string> Sampling(const std::string& seed) {
    return {"a.fa",
            "b.fa",
            "c.fa",
            "-s",
            std::to_string(kSamples),
            "-S",
            "1000",
            "--seed=" + seed,
            "--replicates=reps",
            "-A",
            "out.acs"};
}

// The cells of each matrix in a file of matrices in out.dist format.
std::vector<std::vector<double>> MatrixCells(const std::string& text) {
    std::vector<std::vector<double>> matrices;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line[0] == '\t') {
            matrices.emplace_back();
            continue;
        }
        std::istringstream cells(line.substr(13));
        for (double cell; cells >> cell;) matrices.back().push_back(cell);
    }
    return matrices;
}

TEST(SeedE2E, SameSeedSameBytesWhateverThreadsAndDerivedFiles) {
    TempDir cold;
    TempDir warm;
    WriteInputs(cold);
    WriteInputs(warm);
    // Derived files present in one folder only: suffix sorting shifts no window.
    ASSERT_EQ(velmor_test::run_velmor(warm, {"a.fa", "b.fa", "c.fa", "-q"}).status, 0);
    std::vector<std::string> oneThread = Sampling("77");
    oneThread.push_back("-t1");
    const RunResult first = velmor_test::run_velmor(cold, oneThread);
    ASSERT_EQ(first.status, 0) << first.out;
    const RunResult again = velmor_test::run_velmor(warm, Sampling("77"));
    EXPECT_EQ(again.status, 0);
    // The logs differ (only the cold run cleans and sorts); the results may not.
    for (const char* file : {"out.dist", "out.acs", "reps"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(warm.read(file), cold.read(file));
    }
    const std::string listings = faults_test::Listings(first.out);
    EXPECT_EQ(faults_test::Listings(again.out), listings);
    const RunResult repeated = velmor_test::run_velmor(warm, Sampling("77"));
    EXPECT_EQ(repeated.out, again.out);

    // Another seed, other windows.
    const std::string reps = warm.read("reps");
    EXPECT_EQ(velmor_test::run_velmor(warm, Sampling("78")).status, 0);
    EXPECT_NE(warm.read("reps"), reps);
    EXPECT_NE(warm.read("out.dist"), cold.read("out.dist"));
}

TEST(SeedE2E, ReplicatesAreTheSamplesWhoseMeanIsTheDistanceMatrix) {
    TempDir dir;
    WriteInputs(dir);
    ASSERT_EQ(velmor_test::run_velmor(dir, Sampling("5")).status, 0);
    const std::string reps = dir.read("reps");
    const auto samples = MatrixCells(reps);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(kSamples));
    // Each replicate has the rows and labels of out.dist, its own cells.
    const std::string dist = dir.read("out.dist");
    std::istringstream distLines(dist);
    std::istringstream repLines(reps);
    for (std::string d, r; std::getline(distLines, d) && std::getline(repLines, r);)
        EXPECT_EQ(d.substr(0, 13), r.substr(0, 13));
    const auto mean = MatrixCells(dist).at(0);
    ASSERT_EQ(mean.size(), 9u);
    for (std::size_t cell = 0; cell < mean.size(); ++cell) {
        double sum = 0.0;
        for (const auto& sample : samples) sum += sample.at(cell);
        EXPECT_NEAR(sum / kSamples, mean[cell], 1e-4 * (1.0 + mean[cell])) << cell;
        // Symmetric, zero on the diagonal.
        EXPECT_EQ(samples[1][cell], samples[1][(cell % 3) * 3 + cell / 3]);
    }
    EXPECT_EQ(samples[0][0], 0.0);
    EXPECT_NE(samples[0], samples[1]);
}

TEST(SeedE2E, DashIsStandardOutput) {
    auto prepared = [](const TempDir& dir) {
        dir.write("a.fa", ">a\nACGTACGGTTGCA\n");
        dir.write("b.fa", ">b\nACGTTTGACCA\n>c\nGGTACG\n");
    };
    TempDir files;
    prepared(files);
    const RunResult written = velmor_test::run_velmor(files, {"a.fa", "b.fa", "-A", "out.acs"});
    ASSERT_EQ(written.status, 0);
    const std::string dist = files.read("out.dist");
    const std::string acs = files.read("out.acs");
    // Whatever else the run prints moves to standard error, so the matrix stream holds the matrix
    // only.
    const struct {
        std::vector<std::string> args;
        std::string out;
        std::string err;
    } cases[] = {
        {{"-o", "-"}, dist, written.out}, {{"-o", "-", "-A", "out.acs"}, dist, written.out},
        {{"-A", "-"}, acs, written.out},  {{"-o", "-", "-q"}, dist, ""},
        {{"-A", "-", "-q"}, acs, ""},     {{"-q", "-o", "-", "-A", "-"}, dist + acs, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size());
        std::vector<std::string> args = {"a.fa", "b.fa"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        TempDir piped;
        prepared(piped);
        const RunResult run = velmor_test::run_velmor(piped, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.out);
        EXPECT_FALSE(piped.exists("-"));
    }
}

}  // namespace
