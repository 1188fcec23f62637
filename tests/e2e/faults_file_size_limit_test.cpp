// A run under a file size limit (ulimit -f) that its files exceed: the write fails with EFBIG
// and the run reports it like a full disk, with the writer's message and status, rather than
// being ended by SIGXFSZ without a word and with a partial temporary left behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <string>
#include <vector>

#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using faults_test::Names;
using velmor_test::TempDir;

constexpr std::size_t kBases = 10000;  // clean file about 10 KB, suffix array file about 40 KB
constexpr int kSequences = 6;          // a matrix file of about 450 bytes

// Runs velmor under the limit through prlimit, which sets it (setrlimit) and runs the program.
// The captured standard streams are files too, under the same limit.
velmor_test::RunResult RunLimited(const TempDir& dir, std::size_t bytes,
                                  const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"prlimit", "--fsize=" + std::to_string(bytes),
                                     velmor_test::velmor_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return velmor_test::run_program(dir, argv);
}

TEST(FaultsFileSizeLimit, FileOverTheLimitIsReportedByItsWriter) {
    // The run must meet SIGXFSZ at its default, as from a shell.
    signal(SIGXFSZ, SIG_DFL);
    TempDir dir;
    std::set<std::string> inputs = {"list"};
    std::string list;
    for (int k = 0; k < kSequences; ++k) {
        const std::string name = std::string(1, static_cast<char>('a' + k)) + ".fa";
        dir.write(name, faults_test::RandomDnaFasta(name, kBases, 81 + k));
        list += name + " ";
        inputs.insert(name);
    }
    dir.write("list", list + "\n");
    const auto probe = velmor_test::run_program(dir, {"prlimit", "--version"});
    if (probe.status != 0) GTEST_SKIP() << "prlimit cannot be run here: " << probe.err;

    const struct {
        const char* what;
        std::size_t limit;
        bool prepared;  // the derived files are there already, only the matrix is written
        std::vector<std::string> options;
        std::string message;
        int status;
    } cases[] = {
        {"suffix array file",
         20000,
         false,
         {},
         "ERROR: Unable to write suffix array file b.fa.cln.array: File too large\n",
         1},
        // A quiet run takes its suffix arrays from its joined index, and writes them later.
        {"suffix array file of a quiet run",
         20000,
         false,
         {"-q"},
         "ERROR: Unable to write suffix array file b.fa.cln.array: File too large\n",
         1},
        // Quiet, so that the console text stays within the limit.
        {"matrix file",
         200,
         true,
         {"-q"},
         "CMatrixGenerator: Encountring problem writing output file: out.dist.\n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : Names(dir)) {
            if (inputs.count(name) == 0) dir.remove(name);
        }
        if (c.prepared) {
            ASSERT_EQ(velmor_test::run_velmor(dir, {"-a", "list"}).status, 0);
            dir.remove("out.dist");
        }
        std::vector<std::string> args = {"-a", "list"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto run = RunLimited(dir, c.limit, args);
        EXPECT_FALSE(run.signaled) << "ended by signal " << run.status - 128;
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE((run.out + run.err).find(c.message), std::string::npos)
            << "out: " << run.out << "\nerr: " << run.err;
        for (const std::string& name : Names(dir))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "temporary left: " << name;
        EXPECT_FALSE(dir.exists("out.dist"));
    }
}

}  // namespace
