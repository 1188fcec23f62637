// The matching and the suffix sorting spread over as many threads as the process has CPUs; the
// results may not depend on that. A run held to one CPU and a run on all of them must write the
// very same bytes, from a first run that builds every suffix array on.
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

    // Sampling with a run seed: the windows depend on nothing else.
    const std::vector<std::vector<std::string>> samplings = {{"-s", "3", "-S", "1000"},
                                                             {"-s", "2", "-S", "300000"}};
    for (const auto& sampling : samplings) {
        SCOPED_TRACE(sampling.back());
        std::vector<std::string> args = {"-a", "list", "-A", "out.acs", "--seed=4242"};
        args.insert(args.end(), sampling.begin(), sampling.end());
        ExpectSameBytes(RunBoth(oneDir, allDir, cpu, args), oneDir, allDir);
    }
}

// Repeats of every length, so that the sorts tie far beyond their depth limits: a copy of the
// start of `source` with a change every `spacing` bases, then bases of its own.
std::string RepetitiveFasta(const std::string& header, const std::string& source,
                            std::size_t spacing, std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::string bases;
    for (std::size_t at = source.find('\n') + 1; at < source.size(); ++at) {
        if (source[at] != '\n') bases.push_back(source[at]);
    }
    for (std::size_t i = spacing; i < bases.size(); i += spacing) bases[i] = "ACGT"[engine() >> 30];
    std::string fasta = ">" + header + "\n";
    for (std::size_t i = 0; i < bases.size(); ++i) {
        fasta.push_back(bases[i]);
        if (i % 60 == 59 || i + 1 == bases.size()) fasta.push_back('\n');
    }
    return fasta;
}

// A first run of several files, none with a suffix array yet: the arrays built on one CPU and on
// all of them, the matrices and the console text are the same bytes.
TEST(FaultsThreads, FirstRunOfSeveralFilesOnOneCpuAndAllCpus) {
    if (!OnPath("taskset")) GTEST_SKIP() << "taskset (util-linux) is not installed";
    int cpu = 0;
    if (AllowedCpus(&cpu) < 2) GTEST_SKIP() << "this process may use only one CPU";

    // The largest is above the size whose first partitions run on all threads.
    const std::string large = faults_test::RandomDnaFasta("large", 1500000, 61);
    const std::string files[][2] = {
        {"large.fa", large},
        {"copy.fa", RepetitiveFasta("copy", large, 5000, 62)},
        {"close.fa", RepetitiveFasta("close", large, 300, 63)},
        {"small.fa", faults_test::RandomDnaFasta("small", 200000, 64)},
    };
    TempDir oneDir;
    TempDir allDir;
    std::string list;
    for (const auto& file : files) list += file[0] + " ";
    for (const TempDir* dir : {&oneDir, &allDir}) {
        for (const auto& file : files) dir->write(file[0], file[1]);
        dir->write("list", list + "\n");
    }
    ExpectSameBytes(RunBoth(oneDir, allDir, cpu, {"-a", "list", "-A", "out.acs"}), oneDir, allDir);
    const auto built = Contents(oneDir);
    for (const auto& file : files) EXPECT_EQ(built.count(file[0] + ".cln.array"), 1u) << file[0];
}

}  // namespace
