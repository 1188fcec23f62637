// Runs fit for pipelines: FASTA names as words, the argument file from standard input, quiet
// runs, a thread cap that changes no byte, and an index folder that is refused when others
// could write into it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::RunResult;
using velmor_test::TempDir;

// Each test folder gets these same bytes, so that whole outputs can be compared between folders.
// The third file sits in a subfolder, which makes the tests cover names with a path in them.
void WriteThree(const TempDir& dir) {
    dir.write("a.fa", ">a\nACGTACGGTTGCA\n");
    dir.write("b.fa", ">b\nACGTTTGACCA\n>c\nGGTACG\n");
    dir.write("sub/c.fa", ">c\nTTGACGTACCAGT\n");
}

// velmor through the shell, so that its standard input can be fed.
RunResult RunFed(const TempDir& dir, const std::string& input, const std::string& args) {
    // The input becomes printf's format inside single quotes: a backslash and n in it turn into a
    // line end, while a single quote or a percent sign would change the command. The args are left
    // unquoted, so the shell splits them at blanks. The status of the pipeline is that of its last
    // command, velmor.
    return velmor_test::run_program(
        dir, {"sh", "-c",
              "printf '" + input + "' | exec '" + velmor_test::velmor_binary() + "' " + args});
}

TEST(PipelinesE2E, FastaNamesAsWordsAndTheArgumentFileFromStandardInput) {
    TempDir reference;
    WriteThree(reference);
    reference.write("list", "a.fa b.fa sub/c.fa\n");
    // The yardstick for the cases below: a plain argument file naming the three files in order.
    const RunResult expected = velmor_test::run_velmor(reference, {"-a", "list"});
    ASSERT_EQ(expected.status, 0) << expected.out;
    const std::string expectedDist = reference.read("out.dist");

    const struct {
        const char* what;
        std::vector<std::string> args;  // run directly
        // An empty list selects the direct run, so a shell case must feed something.
        std::string fed;                // or through the shell, fed this list on standard input
        std::string shellArgs;
    } cases[] = {
        {"words only", {"a.fa", "b.fa", "sub/c.fa"}, "", ""},
        {"words after the argument file", {"-a", "ab", "sub/c.fa"}, "", ""},
        {"words used as typed, entries with --path", {"-p", "sub/", "-a", "c", "a.fa"}, "", ""},
        {"argument file from standard input", {}, "a.fa b.fa\\nsub/c.fa", "-a -"},
        {"standard input then a word", {}, "a.fa\\n#b.fa\\nb.fa", "-a - sub/c.fa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteThree(dir);
        // Every case gets both argument files, though just two of the cases name one.
        dir.write("ab", "a.fa\nb.fa\n");
        // With "-p sub/" the argument file "c" is found here, and its entry becomes sub/../b.fa,
        // while the word a.fa gets no prefix.
        dir.write("sub/c", "../b.fa\n");
        const RunResult run =
            c.fed.empty() ? velmor_test::run_velmor(dir, c.args) : RunFed(dir, c.fed, c.shellArgs);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        // The case is recognised by its label: without "--path" in it, the run would be held to
        // the byte comparison below, which its two files in another order cannot meet.
        if (std::string(c.what).find("--path") != std::string::npos) {
            // sub/../b.fa, then a.fa as typed: another order and other names, same cells.
            EXPECT_NE(run.out.find("Reading files: sub/../b.fa (seq A) and a.fa (seq B)."),
                      std::string::npos)
                << run.out;
            continue;
        }
        // Standard output names the files as they were given, so equality also shows that names
        // and order came through unchanged, and that the "#b.fa" entry added no row.
        EXPECT_EQ(run.out, expected.out);
        EXPECT_EQ(dir.read("out.dist"), expectedDist);
    }

    // Neither an argument file nor a word: the parser's message, as always.
    TempDir dir;
    const RunResult none = velmor_test::run_velmor(dir, {"-o", "x"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "velmor: '--arg-file' ('-a') option required\n");
}

TEST(PipelinesE2E, QuietRunPrintsOnlyFailures) {
    TempDir loud;
    TempDir quiet;
    for (const TempDir* dir : {&loud, &quiet}) WriteThree(*dir);
    const std::vector<std::string> args = {"a.fa", "b.fa", "sub/c.fa", "-A", "out.acs"};
    const RunResult shown = velmor_test::run_velmor(loud, args);
    std::vector<std::string> quietArgs = args;
    quietArgs.push_back("-q");
    const RunResult silent = velmor_test::run_velmor(quiet, quietArgs);
    ASSERT_EQ(shown.status, 0);
    EXPECT_NE(shown.out, "");
    EXPECT_EQ(silent.status, 0);
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(silent.err, "");
    // Silence must not cost any output: the files left by both runs have to agree, out.acs
    // included.
    EXPECT_TRUE(faults_test::Contents(loud) == faults_test::Contents(quiet));
    EXPECT_EQ(loud.read("sub/c.fa.cln"), quiet.read("sub/c.fa.cln"));

    // A failure keeps its message and status.
    for (const char* flag : {"-v", "-q"}) {
        SCOPED_TRACE(flag);
        TempDir dir;
        dir.write("a.fa", ">a\nACGT\n");
        std::vector<std::string> failing = {"a.fa", "missing.fa"};
        // "-v" just labels the run without a flag; it is not passed on.
        if (std::string(flag) == "-q") failing.push_back(flag);
        const RunResult run = velmor_test::run_velmor(dir, failing);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "CFastaCleaner: Error opening fasta fileFilename: missing.fa\n");
        EXPECT_FALSE(dir.exists("out.dist"));
    }
}

TEST(PipelinesE2E, ThreadCountsGiveTheSameBytes) {
    // One folder for each entry of caps; a further cap needs a larger count here, as the loops
    // index dirs by caps.
    std::vector<TempDir> dirs(4);
    const std::vector<std::vector<std::string>> caps = {
        {"-t", "1"}, {"--threads=2"}, {"-t", "0"}, {"-t", "100000"}};
    for (std::size_t k = 0; k < caps.size(); ++k) {
        // Long enough that matching is cut into many pieces on several threads.
        dirs[k].write("a.fa", faults_test::RandomDnaFasta("a", 600000, 61));
        dirs[k].write("b.fa", faults_test::RandomDnaFasta("b", 600000, 62));
    }
    std::vector<RunResult> runs;
    for (std::size_t k = 0; k < caps.size(); ++k) {
        std::vector<std::string> args = {"a.fa", "b.fa", "-A", "out.acs", "-n"};
        args.insert(args.end(), caps[k].begin(), caps[k].end());
        runs.push_back(velmor_test::run_velmor(dirs[k], args));
    }
    // The run with one thread is the yardstick, so the test stops here if it failed.
    ASSERT_EQ(runs[0].status, 0) << runs[0].out << runs[0].err;
    for (std::size_t k = 1; k < caps.size(); ++k) {
        SCOPED_TRACE(caps[k][0]);
        EXPECT_EQ(runs[k].status, 0);
        EXPECT_EQ(runs[k].out, runs[0].out);
        EXPECT_EQ(runs[k].err, runs[0].err);
        EXPECT_TRUE(faults_test::Contents(dirs[k]) == faults_test::Contents(dirs[0]));
    }
}

TEST(PipelinesE2E, IndexFolderOthersCanWriteIntoIsRefused) {
    TempDir dir;
    WriteThree(dir);
    ASSERT_EQ(mkdir(dir.file("shared").c_str(), 0700), 0);
    // The umask can take bits away from mkdir's mode, for example 0775 under 022 becomes 0755, so
    // the group's write bit is set by chmod.
    ASSERT_EQ(chmod(dir.file("shared").c_str(), 0775), 0);
    const RunResult run = velmor_test::run_velmor(dir, {"-i", "shared", "a.fa", "b.fa"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "Velmor: index folder shared is writable by group or others; files planted there "
              "would be trusted. Make it writable by its owner only (chmod go-w).\n");
    EXPECT_FALSE(dir.exists("out.dist"));
    // The refusal comes before any input is cleaned, so not even a clean file is left behind.
    EXPECT_FALSE(dir.exists("a.fa.cln"));
}

}  // namespace
