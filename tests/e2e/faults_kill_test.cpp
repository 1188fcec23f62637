// A run killed with SIGKILL while it builds its derived files, then run again without
// interruption: the second run must end exactly as a clean run in a fresh folder does, so a kill
// can never leave a short clean file or suffix array file under its final name.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using faults_test::Contents;
using faults_test::Listings;
using faults_test::Names;
using velmor_test::TempDir;

constexpr std::size_t kBases = 500000;  // per sequence: long enough that every stage takes a while

void WriteInputs(const TempDir& dir) {
    dir.write("a.fa", faults_test::RandomDnaFasta("a", kBases, 11));
    dir.write("b.fa", faults_test::RandomDnaFasta("b", kBases, 12));
    dir.write("list", "a.fa b.fa\n");
}

// How a trial picks its moment: after a delay, or as soon as the folder shows a file that is
// not among the final files of a run (a temporary being written), skipping the first ones.
struct Trial {
    bool onTemporary;
    int skip;  // onTemporary: temporaries to let pass before the one that triggers the kill
};

TEST(FaultsKill, KilledRunsThenAnUninterruptedRunEndAsACleanRun) {
    TempDir reference;
    WriteInputs(reference);
    const auto started = std::chrono::steady_clock::now();
    const auto clean = velmor_test::run_velmor(reference, {"-a", "list"});
    const auto cleanTime = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
    const auto expectedFiles = Contents(reference);
    const std::set<std::string> inputs = {"a.fa", "b.fa", "list"};

    const std::uint32_t seed = 20261222;
    std::mt19937 random(seed);
    std::cout << "[ kill ] seed " << seed << ", clean run "
              << std::chrono::duration_cast<std::chrono::milliseconds>(cleanTime).count()
              << " ms\n";
    const Trial trials[] = {{false, 0}, {false, 0}, {false, 0}, {false, 0},
                            {true, 0},  {true, 1},  {true, 2},  {true, 3}};

    // One folder for all trials, so that whatever killed runs leave behind meets later runs.
    TempDir dir;
    WriteInputs(dir);
    std::set<std::string> leftByKills;
    for (std::size_t t = 0; t < std::size(trials); ++t) {
        for (const auto& file : expectedFiles) {
            if (inputs.count(file.first) == 0) dir.remove(file.first);
        }
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(
            0, std::chrono::duration_cast<std::chrono::microseconds>(cleanTime).count())(random));

        const std::set<std::string> before = Names(dir);
        auto run = velmor_test::start_velmor(dir, {"-a", "list"});
        const auto start = std::chrono::steady_clock::now();
        std::string moment;
        std::set<std::string> seen;
        while (run.running() && moment.empty()) {
            if (!trials[t].onTemporary) {
                if (std::chrono::steady_clock::now() - start >= delay)
                    moment = "after " + std::to_string(delay.count()) + " us";
            } else {
                for (const std::string& name : Names(dir)) {
                    if (before.count(name) != 0 || expectedFiles.count(name) != 0) continue;
                    if (seen.insert(name).second && static_cast<int>(seen.size()) > trials[t].skip)
                        moment = "while " + name + " existed";
                }
            }
            if (moment.empty()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        run.kill(SIGKILL);
        const auto killed = run.wait();
        if (moment.empty()) moment = "never: the run ended first";
        const std::set<std::string> afterKill = Names(dir);
        std::cout << "[ kill ] trial " << t << ": SIGKILL " << moment
                  << (killed.signaled ? "" : " (not killed)") << "\n";
        SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(t) +
                     ", SIGKILL " + moment);

        const auto rerun = velmor_test::run_velmor(dir, {"-a", "list"});
        EXPECT_EQ(rerun.status, 0);
        EXPECT_EQ(rerun.err, "");
        EXPECT_EQ(Listings(rerun.out), Listings(clean.out));
        auto files = Contents(dir);
        for (const auto& file : expectedFiles) {
            EXPECT_EQ(files.count(file.first), 1u) << file.first;
            EXPECT_TRUE(files[file.first] == file.second) << file.first << " differs";
            files.erase(file.first);
        }
        // Anything else was left by the killed run; the uninterrupted one leaves nothing.
        for (const auto& file : files) {
            EXPECT_EQ(afterKill.count(file.first), 1u) << file.first << " left by the rerun";
            leftByKills.insert(file.first);
        }
    }
    std::cout << "[ kill ] stale files left by the killed runs:";
    for (const std::string& name : leftByKills) std::cout << " " << name;
    std::cout << "\n";
}

}  // namespace
