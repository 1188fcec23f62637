// The live progress line: on a terminal, the long stages of a run (preparing the texts, matching)
// show a single line on standard error, the run's place first and the stage after it, redrawn in
// place and cleared at the end, every stage advancing; anywhere else, or in a quiet run, nothing
// extra is written, so standard output and the files are the same in every case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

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
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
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

// Whether text is one drawing of a stage's line: " <stage>: <percent>% (<seconds>.<tenth> s)",
// after the run's place (" <percent> %[, <seconds> s left] |"). percent receives the stage's.
bool IsDrawing(std::string text, const std::vector<std::string>& stages, int* percent) {
    const std::size_t bar = text.find(" | ");
    if (bar == std::string::npos || text.substr(0, bar).find(" %") == std::string::npos)
        return false;
    text = text.substr(bar + 2);
    const std::size_t colon = text.find(": ");
    if (text.empty() || text[0] != ' ' || colon == std::string::npos ||
        std::find(stages.begin(), stages.end(), text.substr(1, colon - 1)) == stages.end()) {
        return false;
    }
    std::size_t at = colon + 2;
    // Digits, at least one, then the exact text that follows them.
    const auto number = [&](const std::string& after) {
        const std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        if (at == start || text.compare(at, after.size(), after) != 0) return false;
        at += after.size();
        return true;
    };
    const std::size_t digits = at;
    if (!number("% (")) return false;
    *percent = std::stoi(text.substr(digits));
    return number(".") && number(" s)") && at == text.size();
}

// The terminal shows only redrawings in place, however long each stage takes (so however many
// redrawings it gets): no line ends; each stage saves the cursor ("ESC 7") and draws behind
// it, and goes back to it and clears behind it ("ESC 8 ESC [K") before every later drawing and
// once at its end, before the next stage saves the cursor again. Every stage shows up, and shows
// its work done: a stage whose count never moves would end at 0 %.
void ExpectRedrawnInPlace(const std::string& err, const std::vector<std::string>& stages) {
    SCOPED_TRACE(err);
    EXPECT_EQ(err.find('\n'), std::string::npos);
    std::vector<std::string> pieces;  // err cut before each ESC
    for (std::size_t at = 0; at < err.size();) {
        const std::size_t next = err.find('\033', at + 1);
        pieces.push_back(err.substr(at, next - at));
        at = next == std::string::npos ? err.size() : next;
    }
    const std::string clearOnly = "\033[K";
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_EQ(pieces.back(), clearOnly);
    std::set<std::string> shown;
    std::map<std::string, int> most;  // the largest percentage each stage showed
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        if (piece == "\0338") {
            EXPECT_TRUE(i + 1 < pieces.size() && pieces[i + 1].rfind(clearOnly, 0) == 0) << i;
            continue;
        }
        const bool saved = piece.rfind("\0337", 0) == 0;
        const bool cleared = piece.rfind(clearOnly, 0) == 0 && i > 0 && pieces[i - 1] == "\0338";
        ASSERT_TRUE(saved || cleared) << "piece " << i;
        if (saved) {
            EXPECT_TRUE(i == 0 || pieces[i - 1] == clearOnly) << "piece " << i;
        }
        const std::string drawing = piece.substr(saved ? 2 : clearOnly.size());
        if (!saved && drawing.empty()) continue;  // the end of a stage
        int percent = -1;
        EXPECT_TRUE(IsDrawing(drawing, stages, &percent)) << "piece " << i;
        const std::size_t name = drawing.find(" | ") + 3;
        const std::string stage = drawing.substr(name, drawing.find(':', name) - name);
        shown.insert(stage);
        most[stage] = std::max(most[stage], percent);
    }
    EXPECT_EQ(shown, std::set<std::string>(stages.begin(), stages.end()));
    for (const auto& stage : most) EXPECT_EQ(stage.second, 100) << stage.first;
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

    ExpectRedrawnInPlace(shown.err, {"Preparing texts", "Matching"});
    // The line leads with the whole run's place, from its start to its end.
    EXPECT_EQ(shown.err.find("\0337 0 % | Preparing texts: 0% ("), 0u) << shown.err;
    EXPECT_NE(shown.err.find(" 100 %, 0 s left | Matching: 100% ("), std::string::npos)
        << shown.err;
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

namespace {

// velmor dist: the progress line on a terminal's standard error, none with -q, and the same
// matrix on standard output either way.
TEST(ProgressE2E, DistDrawsOnATerminalUnlessQuiet) {
    TempDir dir;
    dir.write("a.fa", RandomFasta(7, 3000000));
    dir.write("b.fa", RandomFasta(8, 3000000));
    const RunResult shown = RunWithTerminalStderr(dir, {"dist", "-m", "acs", "a.fa", "b.fa"});
    const RunResult quiet = RunWithTerminalStderr(dir, {"dist", "-q", "-m", "acs", "a.fa", "b.fa"});
    const RunResult redirected = run_velmor(dir, {"dist", "-m", "acs", "a.fa", "b.fa"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, redirected.out);
    EXPECT_EQ(quiet.out, redirected.out);
    EXPECT_EQ(redirected.err, "");
    EXPECT_EQ(quiet.err, "");
    ExpectRedrawnInPlace(shown.err, {"Preparing texts", "Matching"});
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"a.fa", "b.fa"}));
}

}  // namespace
