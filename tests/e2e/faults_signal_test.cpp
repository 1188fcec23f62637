// A run ended by a signal while it writes a file (any asynchronous signal whose default ends
// the process: INT, TERM, HUP, PIPE, QUIT, USR1, USR2, ALRM, XCPU, ...) removes its temporary
// and ends by that same signal, as the shell shows it (status 128 + the signal's number).
//
// The moment is made certain rather than timed: the run is stopped (SIGSTOP) as soon as a
// temporary shows in its folder, and signalled only if the temporary is still there while it
// stands still; otherwise it goes on and the next temporary is awaited.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using faults_test::Names;
using velmor_test::TempDir;

constexpr std::size_t kBases = 2000000;  // cleaning and writing take long enough to be caught
constexpr int kRunsAtMost = 20;          // runs started before giving up on catching a temporary

bool HasTemporary(const TempDir& dir) {
    for (const std::string& name : Names(dir)) {
        if (name.find(".tmp") != std::string::npos) return true;
    }
    return false;
}

TEST(FaultsSignal, RunEndedByASignalLeavesNoTemporary) {
    TempDir dir;
    dir.write("a.fa", faults_test::RandomDnaFasta("a", kBases, 71));
    dir.write("b.fa", faults_test::RandomDnaFasta("b", kBases, 72));
    dir.write("list", "a.fa b.fa\n");
    const std::set<std::string> inputs = {"a.fa", "b.fa", "list"};

    // QUIT and ABRT dump a core, which the runs, started from here, do not write.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2,
                       SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGRTMIN}) {
        SCOPED_TRACE(strsignal(signal));
        // The run must not inherit the signal as ignored (a test started in the background).
        ::signal(signal, SIG_DFL);
        bool caught = false;
        for (int attempt = 0; attempt < kRunsAtMost && !caught; ++attempt) {
            for (const std::string& name : Names(dir)) {
                if (inputs.count(name) == 0) dir.remove(name);
            }
            auto run = velmor_test::start_velmor(dir, {"-a", "list"});
            while (!caught && run.running()) {
                if (!HasTemporary(dir)) {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    continue;
                }
                run.kill(SIGSTOP);
                caught = HasTemporary(dir);
                if (caught) run.kill(signal);
                run.kill(SIGCONT);
            }
            const auto result = run.wait();
            if (!caught) continue;
            EXPECT_TRUE(result.signaled);
            EXPECT_EQ(result.status, 128 + signal);
            EXPECT_FALSE(HasTemporary(dir)) << "temporary left";
            const std::set<std::string> derived = {"a.fa.cln", "a.fa.cln.from", "a.fa.cln.array",
                                                   "b.fa.cln", "b.fa.cln.from", "b.fa.cln.array"};
            for (const std::string& name : Names(dir))
                EXPECT_TRUE(inputs.count(name) == 1 || derived.count(name) == 1) << name;
        }
        EXPECT_TRUE(caught) << "no run was caught writing a file in " << kRunsAtMost << " runs";
        ::signal(signal, SIG_DFL);
    }
}

}  // namespace
