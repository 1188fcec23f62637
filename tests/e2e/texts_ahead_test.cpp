// Texts prepared ahead of the pair loop on several CPUs: whatever state the inputs and derived
// files are in (missing, unfit, damaged, sound, or a file that cannot be replaced), and whatever
// kind of failure ends the run half way (found early by a worker or not, or met by a worker
// writing a derived file ahead, under a file size limit), console, status and files are byte
// for byte those of a run on one CPU, which prepares each text when the loop reaches it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::RunResult;
using velmor_test::TempDir;

constexpr int kTexts = 6;
constexpr int kBases = 4000;
constexpr time_t kLongAgo = 978307200;  // 2001-01-01, before any FASTA file of a test

std::string Name(int k) { return "t" + std::to_string(k) + ".fa"; }

// The sequences, the list, and derived files in the state `states` names for each text:
// '-' none, 'c' clean file only, 's' clean file and a short suffix array file, 'w' one of the
// right size with wrong entries, 'v' a sound one (made by a first run), 'd' a folder where the
// suffix array file goes, 'x' no FASTA file at all, 'g' a clean file older than its FASTA file
// (which is cleaned again), 'z' a FASTA file of damaged gzip data, 'f' a folder as the FASTA
// file, 'b' a folder where the clean file goes, 'n' a sequence of N only (no DNA letter), 'L' and
// 'H' sequences 2 and 6 times as long as the others.
void WriteSet(const TempDir& dir, const std::string& states, const std::string& extra) {
    std::mt19937 random(23);
    std::string ancestor;
    for (int i = 0; i < kBases; ++i) ancestor += "ACGT"[random() % 4];
    std::string list;
    for (int k = 0; k < kTexts; ++k) {
        std::string seq = ancestor;
        for (char& c : seq)
            if (random() % 8 == 0) c = "ACGT"[random() % 4];
        if (states[k] == 'z') {
            dir.write(Name(k), std::string("\x1f\x8b") + "not deflate data at all");
        } else if (states[k] == 'f') {
            dir.write(Name(k) + "/inside", "");
        } else if (states[k] == 'n') {
            dir.write(Name(k), ">r\n" + std::string(kBases, 'N') + "\n");
        } else if (states[k] != 'x') {
            const int copies = states[k] == 'L' ? 2 : states[k] == 'H' ? 6 : 1;
            std::string records;
            for (int copy = 0; copy < copies; ++copy)
                records += ">r\n" + seq + "\n>s\n" + seq.substr(k * 100) + "\n";
            dir.write(Name(k), records);
        }
        list += Name(k) + " ";
    }
    dir.write("list", list + "\n");
    if (states.find('v') != std::string::npos) {
        velmor_test::run_velmor(dir, {"-a", "list", "-t", "1"});
        dir.remove("out.dist");
    }
    for (int k = 0; k < kTexts; ++k) {
        const std::string clean = Name(k) + ".cln";
        const std::string array = clean + ".array";
        const char state = states[k];
        if (state == 'b') {
            dir.write(clean + "/inside", "");
            continue;
        }
        if (std::string("-xzfnLH").find(state) != std::string::npos) {
            if (dir.exists(clean)) dir.remove(clean);
        } else if (state != 'v' && !dir.exists(clean)) {
            dir.write(clean, "#" + std::string(kBases + 1, 'A' + k) + extra + "#");
        }
        if (state != 'v' && dir.exists(array)) dir.remove(array);
        if (state == 's') dir.write(array, std::string(12, '\0'));
        if (state == 'w') dir.write(array, std::string(4 * dir.read(clean).size(), '\0'));
        if (state == 'd') dir.write(array + "/inside", "");
        if (state == 'g') {
            const std::string fasta = dir.read(Name(k));
            dir.remove(Name(k));
            dir.write(Name(k), fasta);
            const struct timespec older[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, dir.file(clean).c_str(), older, 0), 0);
        }
    }
}

// Every file a run leaves.
std::string FilesOf(const TempDir& dir) {
    std::string all;
    for (const std::string& name : dir.files())
        all += "\n--" + name + "\n" + velmor_test::ComparableContent(name, dir.read(name));
    return all;
}

// Everything a run leaves: its output, status and every file.
std::string Everything(const TempDir& dir, const RunResult& run) {
    return run.out + "\n--\n" + run.err + "\n--" + std::to_string(run.status) + FilesOf(dir);
}

// A quiet run takes the suffix arrays it builds from its joined index, once its loop is done:
// it must leave the status, failure and files of the loud reference. When a suffix array file
// cannot be written, the loud run stops there, and the quiet one has cleaned the texts after it
// too: their clean files and records are its only other files.
void ExpectQuietLike(const TempDir& dir, const RunResult& quiet, const TempDir& loudDir,
                     const RunResult& loud) {
    EXPECT_EQ(quiet.status, loud.status);
    EXPECT_EQ(quiet.err, loud.err);
    EXPECT_EQ(loud.out.substr(loud.out.size() - std::min(loud.out.size(), quiet.out.size())),
              quiet.out);
    const bool arrayFailed =
        loud.status != 0 && (loud.out + loud.err).find(".array") != std::string::npos;
    if (!arrayFailed) {
        EXPECT_EQ(FilesOf(dir), FilesOf(loudDir));
        return;
    }
    const std::vector<std::string> loudFiles = loudDir.files();
    for (const std::string& name : dir.files()) {
        if (std::find(loudFiles.begin(), loudFiles.end(), name) != loudFiles.end()) {
            EXPECT_EQ(velmor_test::ComparableContent(name, dir.read(name)),
                      velmor_test::ComparableContent(name, loudDir.read(name)))
                << name;
        } else {
            const bool clean = name.size() > 4 && name.substr(name.size() - 4) == ".cln";
            const bool record = name.size() > 9 && name.substr(name.size() - 9) == ".cln.from";
            EXPECT_TRUE(clean || record) << name;
        }
    }
    for (const std::string& name : loudFiles) EXPECT_TRUE(dir.exists(name)) << name;
}

// fileLimit: the largest file the run may write (prlimit --fsize), 0 for none; openLimit: the
// most files it may hold open (prlimit --nofile), 0 for the usual.
RunResult RunIn(const TempDir& dir, std::vector<std::string> args, bool oneCpu,
                std::size_t fileLimit = 0, std::size_t openLimit = 0) {
    std::vector<std::string> argv;
    if (oneCpu) argv = {"taskset", "-c", "0"};
    if (fileLimit > 0) argv.insert(argv.end(), {"prlimit", "--fsize=" + std::to_string(fileLimit)});
    if (openLimit > 0)
        argv.insert(argv.end(), {"prlimit", "--nofile=" + std::to_string(openLimit)});
    argv.push_back(velmor_test::velmor_binary());
    argv.insert(argv.end(), args.begin(), args.end());
    return velmor_test::run_program(dir, argv);
}

TEST(TextsAhead, EveryStateOfTheDerivedFilesGivesTheBytesOfOneCpu) {
    const struct {
        std::string states;
        std::vector<std::string> args;
        int status = -1;            // of the run on one CPU, when it is pinned here
        std::size_t fileLimit = 0;  // bytes: under it, the 'L' or 'H' text's file cannot be written
    } cases[] = {
        {"------", {"-a", "list"}, 0},
        {"vvvvvv", {"-a", "list"}},
        {"-csw-v", {"-a", "list", "-n"}},
        {"wvswcv", {"-a", "list", "-s", "3", "-S", "500", "--seed", "4"}},
        {"cscwcc", {"-a", "list", "--clean-override"}},
        {"-c-d--", {"-a", "list"}, 1},
        {"v-v-xv", {"-a", "list"}, 2},
        {"vvvcx-", {"-a", "list", "--clean-override"}},
        {"-cswvg", {"-a", "list", "-r"}},
        {"vcg-wc", {"-a", "list", "-d", "-r", "-n"}},
        {"gg-vvv", {"-a", "list", "-d", "-s", "2", "-S", "300", "--seed", "8"}},
        {"--z---", {"-a", "list"}, 2},
        {"v---fv", {"-a", "list", "-r"}, 2},
        {"--b---", {"-a", "list"}, 2},
        {"vv-n--", {"-a", "list", "-d"}, 1},
        {"------", {"-a", "list", "-s", "2", "-S", "9000", "--seed", "1"}, 1},
        // Suffix array files of about 32 KB (64 KB with -r), clean files of 8 KB.
        {"---L--", {"-a", "list"}, 1, 40000},
        {"-H----", {"-a", "list"}, 2, 40000},
        {"v-L---", {"-a", "list", "-r"}, 1, 80000},
    };
    const bool limits = velmor_test::run_program(TempDir(), {"prlimit", "--version"}).status == 0;
    // The run must meet a write over the limit as EFBIG, with SIGXFSZ at its default.
    signal(SIGXFSZ, SIG_DFL);
    for (const auto& c : cases) {
        if (c.fileLimit > 0 && !limits) continue;
        for (const std::string& extra : {std::string(), std::string("\x01\xff#\x80")}) {
            SCOPED_TRACE(c.states + " " + c.args.back());
            TempDir one;
            TempDir many;
            WriteSet(one, c.states, extra);
            WriteSet(many, c.states, extra);
            const RunResult reference = RunIn(one, c.args, true, c.fileLimit);
            if (extra.empty() && c.status >= 0) {
                EXPECT_EQ(reference.status, c.status) << reference.out;
            }
            std::vector<std::string> threads = c.args;
            threads.insert(threads.end(), {"-t", "4"});
            EXPECT_EQ(Everything(many, RunIn(many, threads, false, c.fileLimit)),
                      Everything(one, reference));
            TempDir quiet;
            WriteSet(quiet, c.states, extra);
            threads.push_back("-q");
            ExpectQuietLike(quiet, RunIn(quiet, threads, false, c.fileLimit), one, reference);
        }
    }
}

// Texts prepared ahead hold their files written ahead open until the loop takes them: a run
// allowed few open files prepares fewer ahead, and writes what a run on one CPU writes.
TEST(TextsAhead, FewOpenFilesAllowedGiveTheBytesOfOneCpu) {
    if (velmor_test::run_program(TempDir(), {"prlimit", "--version"}).status != 0)
        GTEST_SKIP() << "prlimit cannot be run here";
    TempDir one;
    TempDir many;
    WriteSet(one, "------", "");
    WriteSet(many, "------", "");
    const std::vector<std::string> args = {"-a", "list", "-r"};
    const RunResult reference = RunIn(one, args, true);
    ASSERT_EQ(reference.status, 0) << reference.out;
    std::vector<std::string> threads = args;
    threads.insert(threads.end(), {"-t", "8"});
    EXPECT_EQ(Everything(many, RunIn(many, threads, false, 0, 24)), Everything(one, reference));
}

// A quiet run writes the suffix arrays it takes from its index in batches within the limit of
// open files: here every text's at once would need more descriptors than allowed.
TEST(TextsAhead, QuietRunOfManyTextsWithFewOpenFilesAllowed) {
    if (velmor_test::run_program(TempDir(), {"prlimit", "--version"}).status != 0)
        GTEST_SKIP() << "prlimit cannot be run here";
    TempDir loud;
    TempDir quiet;
    std::string list;
    for (int k = 0; k < 60; ++k) {
        const std::string name = "t" + std::to_string(k) + ".fa";
        const std::string fasta = faults_test::RandomDnaFasta(name, 300, 7 + k);
        loud.write(name, fasta);
        quiet.write(name, fasta);
        list += name + " ";
    }
    loud.write("list", list + "\n");
    quiet.write("list", list + "\n");
    const RunResult reference = RunIn(loud, {"-a", "list", "-r"}, false);
    ASSERT_EQ(reference.status, 0) << reference.out;
    ExpectQuietLike(quiet, RunIn(quiet, {"-a", "list", "-r", "-q"}, false, 0, 48), loud, reference);
}

}  // namespace
