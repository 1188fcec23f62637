// Kept helper threads: every share of the work is done exactly once whatever the helpers asked
// for, calls from several threads at once are served, a failure reaches the caller and leaves
// the helpers usable, helpers take no signals, and a forked child gets helpers of its own.
#include "parallel/helper_threads.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kItems = 5000;

// Runs the items 0 .. kItems - 1 with `helpers` helpers; returns how often each ran.
std::vector<unsigned> RunItems(unsigned helpers) {
    // The counters start at 0 and are atomic, so an item handed out twice shows as a count of 2
    // and not as a data race.
    std::vector<std::atomic<unsigned>> runs(kItems);
    std::atomic<unsigned> next{0};
    velmor::run_with_helpers(helpers, [&] {
        // Each thread running the body draws indexes from next until one reaches kItems. The draws
        // are distinct, so the split among threads is free, and a thread that comes late draws one
        // index past the end and does nothing.
        for (unsigned i = next++; i < kItems; i = next++) ++runs[i];
    });
    // Plain numbers can be compared with an expected vector. Reading them here relies on
    // run_with_helpers returning only after each started body has ended.
    std::vector<unsigned> counts;
    for (const auto& r : runs) counts.push_back(r.load());
    return counts;
}

TEST(HelperThreads, EveryItemRunsOnceWhateverTheHelpers) {
    const std::vector<unsigned> once(kItems, 1);
    for (unsigned round = 0; round < 3; ++round) {
        for (unsigned helpers : {0u, 1u, 3u, 16u}) {
            EXPECT_EQ(RunItems(helpers), once) << helpers << " helpers, round " << round;
        }
    }
}

TEST(HelperThreads, CallsFromSeveralThreadsAtOnce) {
    const std::vector<unsigned> once(kItems, 1);
    std::vector<std::thread> callers;
    std::atomic<unsigned> wrong{0};
    for (unsigned c = 0; c < 6; ++c) {
        callers.emplace_back([&, c] {
            // c % 4 makes the six callers ask for 0, 1, 2, 3, 0 and 1 helpers, so calls of
            // different sizes overlap. Mismatches are only counted here and checked after the
            // joins.
            for (unsigned round = 0; round < 5; ++round)
                if (RunItems(c % 4) != once) ++wrong;
        });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(wrong.load(), 0u);
}

TEST(HelperThreads, FailureReachesTheCallerAndHelpersStayUsable) {
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool onCaller : {true, false}) {
        std::atomic<unsigned> started{0};
        EXPECT_THROW(velmor::run_with_helpers(4,
                                              [&] {
                                                  ++started;
                                                  const bool here =
                                                      std::this_thread::get_id() == caller;
                                                  // In the first pass only the calling thread throws.
                                                  // In the second each helper that runs the body
                                                  // throws while the caller returns normally, so the
                                                  // exception has to cross from another thread, and
                                                  // several may be raised in one call.
                                                  if (here == onCaller)
                                                      throw std::runtime_error("failed");
                                              }),
                     std::runtime_error);
        EXPECT_GE(started.load(), 1u);
    }
    EXPECT_EQ(RunItems(4), std::vector<unsigned>(kItems, 1));
}

TEST(HelperThreads, HelpersBlockEverySignal) {
    std::atomic<unsigned> unblocked{0};
    std::atomic<unsigned> helped{0};
    const std::thread::id caller = std::this_thread::get_id();
    velmor::run_with_helpers(3, [&] {
        if (std::this_thread::get_id() == caller) return;
        ++helped;
        sigset_t mask;
        // With a null set the call changes nothing and only reads the mask of the current thread.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            if (sigismember(&mask, signal) != 1) ++unblocked;
    });
    EXPECT_EQ(unblocked.load(), 0u) << helped.load() << " helpers ran";
}

TEST(HelperThreads, ForkedChildStartsItsOwn) {
    EXPECT_EQ(RunItems(4), std::vector<unsigned>(kItems, 1));  // the parent keeps helpers
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Only the forking thread exists in the child, so the parent's helpers are not there to do the
    // work. _exit skips the exit handlers and stdio buffers inherited from the parent, and the
    // result travels back as the exit status.
    if (child == 0) _exit(RunItems(4) == std::vector<unsigned>(kItems, 1) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
