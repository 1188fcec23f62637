// The live progress line: on a terminal, long suffix sorting and matching show a single line on
// standard error, the run's place first and the stage after it, redrawn in place and cleared at
// the end; anywhere else, or in a quiet run, nothing extra is written, so standard output and
// the files are the same in every case.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "run_velmor.hpp"

using velmor_test::run_velmor;
using velmor_test::RunResult;
using velmor_test::TempDir;

namespace {

// Random DNA in FASTA, large enough for its suffix sorting and matching to show a line.
std::string RandomFasta(unsigned seed, std::size_t length) {
    std::mt19937 random(seed);
    std::string fasta = ">random\n";
    for (std::size_t i = 0; i < length; ++i) {
        fasta += "ACGT"[random() % 4];
        if (i % 80 == 79) fasta += '\n';
    }
    return fasta + "\n";
}

// Runs velmor in dir with standard error on a pseudo-terminal; out receives standard output,
// err everything the terminal showed.
RunResult RunWithTerminalStderr(const TempDir& dir, const std::vector<std::string>& args) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    const std::string outPath = dir.file("captured.stdout");

    std::vector<std::string> argv{"velmor"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(slave, 2);
        close(master);
        execv(velmor_test::velmor_binary(), raw.data());
        _exit(127);
    }
    close(slave);

    RunResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            result.err.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child has closed its side
        }
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = dir.read("captured.stdout");
    dir.remove("captured.stdout");
    return result;
}

TEST(ProgressE2E, TerminalShowsOneLineRedrawnAndCleared) {
    TempDir terminal;
    TempDir redirected;
    for (const TempDir* dir : {&terminal, &redirected}) {
        dir->write("list.txt", "a.fa b.fa\n");
        dir->write("a.fa", RandomFasta(1, 3000000));
        dir->write("b.fa", RandomFasta(2, 3000000));
    }
    const RunResult shown = RunWithTerminalStderr(terminal, {"-a", "list.txt"});
    const RunResult plain = run_velmor(redirected, {"-a", "list.txt"});

    ASSERT_EQ(plain.status, 0) << plain.out;
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, plain.out);
    EXPECT_EQ(terminal.read("out.dist"), redirected.read("out.dist"));
    EXPECT_EQ(terminal.read("a.fa.cln.array"), redirected.read("a.fa.cln.array"));

    // Only redraws in place: no line ends; each stage saves the cursor, draws behind it, goes
    // back to it and clears behind it before every redrawing and at its end.
    const std::string save = "\0337";
    const std::string clear = "\0338\033[K";
    EXPECT_EQ(shown.err.find('\n'), std::string::npos);
    // Pair 2 of 4 (a against b) sorts b's suffixes and matches; the diagonal pairs weigh nothing.
    EXPECT_NE(shown.err.find(save + " pair 2/4, 0 % | Sorting suffixes: "), std::string::npos)
        << shown.err;
    EXPECT_NE(shown.err.find(" pair 2/4, "), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(" pair 3/4, 50 %, "), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(" s left | Sorting suffixes: "), std::string::npos) << shown.err;
    // Every pair is measured at once once the pairs are read: matching is the run's last stage.
    EXPECT_NE(shown.err.find(save + " Matching: "), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("% ("), std::string::npos);
    EXPECT_NE(shown.err.find(clear + " pair "), std::string::npos) << shown.err;
    ASSERT_GE(shown.err.size(), clear.size());
    EXPECT_EQ(shown.err.substr(shown.err.size() - clear.size()), clear);
}

TEST(ProgressE2E, QuietRunDrawsNoLine) {
    TempDir dir;
    dir.write("a.fa", RandomFasta(5, 1500000));
    dir.write("b.fa", RandomFasta(6, 1500000));
    const RunResult shown = RunWithTerminalStderr(dir, {"-q", "a.fa", "b.fa"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "");
    EXPECT_TRUE(dir.exists("out.dist"));
}

TEST(ProgressE2E, SmallStagesShowNothingEvenOnATerminal) {
    TempDir dir;
    dir.write("list.txt", "a.fa b.fa\n");
    dir.write("a.fa", RandomFasta(3, 2000));
    dir.write("b.fa", RandomFasta(4, 2000));
    const RunResult shown = RunWithTerminalStderr(dir, {"-a", "list.txt"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "");
}

}  // namespace
