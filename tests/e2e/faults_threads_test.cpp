// The matching spreads over as many threads as the process has CPUs; the results may not depend
// on that. A run held to one CPU and a run on all of them must write the very same bytes.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using faults_test::Contents;
using velmor_test::RunResult;
using velmor_test::TempDir;

// Long enough that the matching of every pair is cut into many pieces.
constexpr std::size_t kBases = 800000;

bool OnPath(const std::string& program) {
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');) {
        // A folder this user may not search (another user's PATH) just does not hold it.
        std::error_code unreachable;
        if (!folder.empty() && std::filesystem::exists(folder + "/" + program, unreachable))
            return true;
    }
    return false;
}

// The CPUs this process may run on: how many, and the first of them.
int AllowedCpus(int* first) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (CPU_ISSET(cpu, &set)) *first = cpu;
    }
    return CPU_COUNT(&set);
}

struct Pair {
    RunResult one;  // held to one CPU
    RunResult all;
};

// Runs velmor with args in both folders at the same time, one of them under taskset.
Pair RunBoth(const TempDir& oneDir, const TempDir& allDir, int cpu,
             const std::vector<std::string>& args) {
    std::vector<std::string> pinned = {"taskset", "-c", std::to_string(cpu),
                                       velmor_test::velmor_binary()};
    pinned.insert(pinned.end(), args.begin(), args.end());
    auto one = velmor_test::start_program(oneDir, pinned);
    auto all = velmor_test::start_velmor(allDir, args);
    return {one.wait(), all.wait()};
}

void ExpectSameBytes(const Pair& runs, const TempDir& oneDir, const TempDir& allDir) {
    EXPECT_EQ(runs.one.status, 0) << runs.one.out << runs.one.err;
    EXPECT_EQ(runs.one.out, runs.all.out);
    EXPECT_EQ(runs.one.err, runs.all.err);
    EXPECT_EQ(runs.one.status, runs.all.status);
    EXPECT_TRUE(Contents(oneDir) == Contents(allDir));
}

TEST(FaultsThreads, OneCpuAndAllCpusGiveTheSameBytes) {
    if (!OnPath("taskset")) GTEST_SKIP() << "taskset (util-linux) is not installed";
    int cpu = 0;
    if (AllowedCpus(&cpu) < 2) GTEST_SKIP() << "this process may use only one CPU";

    TempDir oneDir;
    TempDir allDir;
    for (const TempDir* dir : {&oneDir, &allDir}) {
        dir->write("a.fa", faults_test::RandomDnaFasta("a", kBases, 51));
        dir->write("b.fa", faults_test::RandomDnaFasta("b", kBases, 52));
        dir->write("list", "a.fa b.fa\n");
    }
    for (bool noOverlap : {false, true}) {
        SCOPED_TRACE(noOverlap ? "no-overlap" : "overlap");
        std::vector<std::string> args = {"-a", "list", "-A", "out.acs"};
        if (noOverlap) args.push_back("-n");
        ExpectSameBytes(RunBoth(oneDir, allDir, cpu, args), oneDir, allDir);
    }

    // Sampling windows are seeded with the time in seconds: the bytes must agree when both runs
    // began within one second; otherwise only what does not depend on the windows is compared.
    // Both folders hold every derived file by now, so no run draws pivots from the generator.
    const std::vector<std::vector<std::string>> samplings = {{"-s", "3", "-S", "1000"},
                                                             {"-s", "2", "-S", "300000"}};
    for (const auto& sampling : samplings) {
        SCOPED_TRACE(sampling.back());
        std::vector<std::string> args = {"-a", "list", "-A", "out.acs"};
        args.insert(args.end(), sampling.begin(), sampling.end());
        bool sameSecond = false;
        Pair runs;
        for (int attempt = 0; attempt < 3 && !sameSecond; ++attempt) {
            const std::time_t before = std::time(nullptr);
            runs = RunBoth(oneDir, allDir, cpu, args);
            sameSecond = std::time(nullptr) == before;
        }
        std::cout << "[ threads ] sampling " << sampling[1] << " x " << sampling[3]
                  << (sameSecond ? ": same second, bytes compared\n"
                                 : ": seconds differed, properties compared\n");
        if (sameSecond) {
            ExpectSameBytes(runs, oneDir, allDir);
            continue;
        }
        const std::string& out = runs.one.out;
        EXPECT_EQ(runs.one.status, 0);
        EXPECT_EQ(runs.all.status, 0);
        EXPECT_EQ(runs.one.err, runs.all.err);
        EXPECT_EQ(out.substr(0, out.find("Distance matrix:")),
                  runs.all.out.substr(0, runs.all.out.find("Distance matrix:")));
        for (const RunResult* run : {&runs.one, &runs.all}) {
            const auto acs = engine_e2e::ReadListing(run->out, "ACS length matrix:");
            ASSERT_EQ(acs.size(), 2u);
            EXPECT_EQ(acs[0][0], 0.0);
            EXPECT_EQ(acs[1][1], 0.0);
            EXPECT_GT(acs[0][1], 0.0);
            EXPECT_GT(acs[1][0], 0.0);
        }
    }
}

}  // namespace
