// Suffix array files worked out ahead of the pair loop on several CPUs: whatever state the
// derived files are in (missing, unfit, damaged, sound, or a file that cannot be replaced), and
// when the run fails half way, console, status and files are byte for byte those of a run on
// one CPU, which does all of it in the loop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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
// (which is cleaned again).
void WriteSet(const TempDir& dir, const std::string& states, const std::string& extra) {
    std::mt19937 random(23);
    std::string ancestor;
    for (int i = 0; i < kBases; ++i) ancestor += "ACGT"[random() % 4];
    std::string list;
    for (int k = 0; k < kTexts; ++k) {
        std::string seq = ancestor;
        for (char& c : seq)
            if (random() % 8 == 0) c = "ACGT"[random() % 4];
        if (states[k] != 'x')
            dir.write(Name(k), ">r\n" + seq + "\n>s\n" + seq.substr(k * 100) + "\n");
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
        if (state == '-' || state == 'x') {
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

// Everything a run leaves: its output, status and every file.
std::string Everything(const TempDir& dir, const RunResult& run) {
    std::string all = run.out + "\n--\n" + run.err + "\n--" + std::to_string(run.status);
    for (const std::string& name : dir.files()) all += "\n--" + name + "\n" + dir.read(name);
    return all;
}

RunResult RunIn(const TempDir& dir, std::vector<std::string> args, bool oneCpu) {
    std::vector<std::string> argv;
    if (oneCpu) argv = {"taskset", "-c", "0"};
    argv.push_back(velmor_test::velmor_binary());
    argv.insert(argv.end(), args.begin(), args.end());
    return velmor_test::run_program(dir, argv);
}

TEST(ArraysAhead, EveryStateOfTheDerivedFilesGivesTheBytesOfOneCpu) {
    const struct {
        std::string states;
        std::vector<std::string> args;
    } cases[] = {
        {"------", {"-a", "list"}},
        {"vvvvvv", {"-a", "list"}},
        {"-csw-v", {"-a", "list", "-n"}},
        {"wvswcv", {"-a", "list", "-s", "3", "-S", "500", "--seed", "4"}},
        {"cscwcc", {"-a", "list", "--clean-override"}},
        {"-c-d--", {"-a", "list"}},
        {"v-v-xv", {"-a", "list"}},
        {"vvvcx-", {"-a", "list", "--clean-override"}},
        {"-cswvg", {"-a", "list", "-r"}},
        {"vcg-wc", {"-a", "list", "-d", "-r", "-n"}},
        {"gg-vvv", {"-a", "list", "-d", "-s", "2", "-S", "300", "--seed", "8"}},
    };
    for (const auto& c : cases) {
        for (const std::string& extra : {std::string(), std::string("\x01\xff#\x80")}) {
            SCOPED_TRACE(c.states + " " + c.args.back());
            TempDir one;
            TempDir many;
            WriteSet(one, c.states, extra);
            WriteSet(many, c.states, extra);
            const RunResult reference = RunIn(one, c.args, true);
            std::vector<std::string> threads = c.args;
            threads.insert(threads.end(), {"-t", "4"});
            EXPECT_EQ(Everything(many, RunIn(many, threads, false)), Everything(one, reference));
        }
    }
}

}  // namespace
