// The clean text of FASTA inputs, reuse of existing clean files, and the cleaner's failures.
#include "derived_files/clean_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "failures/run_failure.hpp"
#include "run_as_nobody.hpp"
#include "run_velmor.hpp"
#include "sequences/clean_text.hpp"

namespace {

using velmor_test::TempDir;

// The clean text of fastaFile computed in memory, without a word or a file.
bool CleanTextOf(const std::string& fastaFile, std::string& clean,
                 std::uint64_t longest = longest_text) {
    CFastaSource in;
    std::vector<unsigned char> bytes;
    velmor::CleanTextStop stop = velmor::CleanTextStop::none;
    velmor::CleanTextLimits limits;
    limits.longestText = longest;
    if (!in.Open(fastaFile) || !velmor::CleanInto(in, limits, bytes, stop)) return false;
    clean.assign(bytes.begin(), bytes.end());
    return true;
}

// Runs cleaner on name as a run does: a failure printed as the run prints it, its status
// returned (0 for none).
int RunCleaner(CFastaCleaner& cleaner, const std::string& name) {
    try {
        cleaner(name);
    } catch (const velmor::RunFailure& failure) {
        failure.Print(std::cout, std::cout);
        return failure.Status();
    }
    return 0;
}

// Cleans dir/name and returns what the cleaner printed on standard output.
std::string Clean(const TempDir& dir, const std::string& name) {
    CFastaCleaner cleaner;
    testing::internal::CaptureStdout();
    cleaner(dir.file(name));
    return testing::internal::GetCapturedStdout();
}

TEST(FastaCleaner, CleanText) {
    const std::string header1023 = ">" + std::string(1023, 'a') + "\n";
    const std::string header5000 =
        ">" + std::string(2000, 'x') + ">" + std::string(3000, 'c') + "\n";
    struct Case {
        std::string fasta;
        std::string clean;
    } cases[] = {
        {">s1 first\nacgt\nNNNN\n>s2\nAC-GT*\n", "#ACGTNNNN#ACGT#"},
        {"", "#"},
        {"ACGT\n", "ACGT#"},
        {"ACGT", "ACGT#"},
        {">only\n", "##"},
        {">only", "##"},
        {"ACGT\n>last\n", "ACGT##"},
        {"AC>xx\nGT\n", "AC#GT#"},
        {"AC GT\r\nTT\n", "ACGTTT#"},
        {"\t\v\fa1c.g\x80t\xff\n", "ACGT#"},
        {header1023 + "GT\n", "#GT#"},
        {header5000 + "GT\n" + header5000 + "TT", "#GT#TT#"},
        {"ACGT\n>id with > inside\nAA\n", "ACGT#AA#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input " + c.fasta.substr(0, 60));
        TempDir dir;
        dir.write("s.fa", c.fasta);
        EXPECT_EQ(Clean(dir, "s.fa"),
                  "CFastaCleaner: Cleaning file " + dir.file("s.fa") + "...Done.\n");
        EXPECT_EQ(dir.read("s.fa.cln"), c.clean);
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"s.fa", "s.fa.cln", "s.fa.cln.from"}));
        // Computed in memory, without a word or a file: the same bytes.
        std::string inMemory;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(CleanTextOf(dir.file("s.fa"), inMemory));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(inMemory, c.clean);
    }
}

TEST(FastaCleaner, ReusesExistingCleanFileSilently) {
    TempDir dir;
    dir.write("s.fa", ">s\nACGT\n");
    dir.write("s.fa.cln", "stale, made by hand");
    EXPECT_EQ(Clean(dir, "s.fa"), "");
    EXPECT_EQ(dir.read("s.fa.cln"), "stale, made by hand");
    // The FASTA file is not even needed once its clean file exists.
    dir.remove("s.fa");
    EXPECT_EQ(Clean(dir, "s.fa"), "");
}

// Runs the cleaner expecting a failure of a file (status 2); returns standard error and checks
// standard output.
std::string CleanFailing(const TempDir& dir, const std::string& name) {
    CFastaCleaner cleaner;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCleaner(cleaner, dir.file(name)), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    return testing::internal::GetCapturedStderr();
}

TEST(FastaCleaner, FastaFileThatCannotBeRead) {
    TempDir dir;
    EXPECT_EQ(CleanFailing(dir, "s.fa"),
              "CFastaCleaner: Error opening fasta fileFilename: " + dir.file("s.fa") + "\n");
    EXPECT_TRUE(dir.files().empty());

    // A folder opens but cannot be read; no clean file may come of it.
    std::filesystem::create_directory(dir.file("d.fa"));
    CFastaCleaner cleaner;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCleaner(cleaner, dir.file("d.fa")), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CFastaCleaner: Cleaning file " + dir.file("d.fa") + "...\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CFastaCleaner: Error reading fasta file\nFilename: " + dir.file("d.fa") + "\n");
    EXPECT_TRUE(dir.files().empty());
}

// Inputs that never end or block the open: refused before anything is read, as a FASTA file that
// cannot be opened is.
TEST(FastaCleaner, NamesThatAreNotRegularFilesAreRefused) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.fa"));
    ASSERT_EQ(mkfifo(dir.file("pipe.fa").c_str(), 0600), 0);
    for (const std::string& name :
         {std::string("/dev/zero"), dir.file("zero.fa"), dir.file("pipe.fa")}) {
        SCOPED_TRACE(name);
        CFastaCleaner cleaner;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunCleaner(cleaner, name), 2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "CFastaCleaner: Error opening fasta fileFilename: " + name + "\n");
    }
    EXPECT_TRUE(dir.files().empty());
}

TEST(FastaCleaner, CleanTextThatWouldReachTheLimit) {
    TempDir dir;
    dir.write("s.fa", ">s\nACGTACGT\n");  // clean text #ACGTACGT#, 10 bytes
    for (std::uint64_t longest : {9u, 10u}) {
        SCOPED_TRACE(longest);
        CFastaCleaner cleaner(velmor::Console(), longest);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunCleaner(cleaner, dir.file("s.fa"));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        if (longest == 9) {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(out, "CFastaCleaner: Cleaning file " + dir.file("s.fa") + "...\n");
            EXPECT_EQ(err,
                      "CFastaCleaner: Clean text too long; texts must be smaller than 10 bytes\n"
                      "Filename: " +
                          dir.file("s.fa") + "\n");
            EXPECT_EQ(dir.files(), std::vector<std::string>{"s.fa"});
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(dir.read("s.fa.cln"), "#ACGTACGT#");
        }
        std::string inMemory;
        EXPECT_EQ(CleanTextOf(dir.file("s.fa"), inMemory, longest), longest == 10);
    }
    std::string none;
    EXPECT_FALSE(CleanTextOf(dir.file("missing.fa"), none));
    EXPECT_FALSE(CleanTextOf(dir.path(), none));
}

// The temporary's name was once the clean file's name and the process id, opened through any
// symlink found there: a link planted at that name made the cleaner overwrite its target.
TEST(FastaCleaner, LinkPlantedAtAGuessableTemporaryNameIsNotFollowed) {
    TempDir dir;
    dir.write("victim", "precious");
    dir.write("s.fa", ">s\nACGT\n");
    const std::string pid = std::to_string(getpid());
    const std::vector<std::string> planted = {"s.fa.cln.tmp" + pid, "s.fa.cln." + pid + ".0.tmp",
                                              "s.fa.cln.tmp"};
    for (const std::string& name : planted)
        std::filesystem::create_symlink(dir.file("victim"), dir.file(name));
    Clean(dir, "s.fa");
    EXPECT_EQ(dir.read("s.fa.cln"), "#ACGT#");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("s.fa.cln")));
    EXPECT_EQ(dir.read("victim"), "precious");
    for (const std::string& name : planted)
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file(name))) << name;
    // The links still lead to the victim; the clean file has its origin record.
    EXPECT_EQ(dir.files().size(), 4 + planted.size());
}

// Cleans path in a child process that runs as user nobody when the test runs as root, whom
// permission bits do not stop. Returns the child's standard error; the child exits 0 exactly
// when the cleaner failed with status 2.
std::string CleanAsUser(const std::string& path, int* exitStatus) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], 2);
        std::freopen("/dev/null", "w", stdout);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(5);
        CFastaCleaner cleaner;
        _exit(RunCleaner(cleaner, path) == 2 ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string err;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return err;
}

TEST(FastaCleaner, CleanFileThatCannotBeCreated) {
    // Root's cleaners run as nobody, who must reach the folder even when TMPDIR is private.
    const velmor_test::NobodySandbox nobody;
    if (geteuid() == 0 && !nobody.unavailable().empty()) GTEST_SKIP() << nobody.unavailable();
    const TempDir dir(geteuid() == 0 ? nobody.path()
                                     : std::filesystem::temp_directory_path().string());
    dir.write("dir/s.fa", ">s\nACGT\n");
    dir.write("ro/s.fa", ">s\nACGT\n");
    dir.write("ro/s.fa.cln", "#ACGT#");
    dir.write("busy/s.fa", ">s\nACGT\n");
    std::filesystem::create_directory(dir.file("busy/s.fa.cln"));
    chmod(dir.path().c_str(), 0755);
    chmod(dir.file("ro/s.fa.cln").c_str(), 0444);
    chmod(dir.file("dir").c_str(), 0555);
    // An existing read-only clean file, a folder in the clean file's place, and a folder where
    // no file can be created.
    for (const char* name : {"ro/s.fa", "busy/s.fa", "dir/s.fa"}) {
        SCOPED_TRACE(name);
        int status = -1;
        EXPECT_EQ(
            CleanAsUser(dir.file(name), &status),
            "CFastaCleaner: Error opening clean file\nFilename: " + dir.file(name) + ".cln...\n");
        EXPECT_EQ(status, 0);
    }
    chmod(dir.file("dir").c_str(), 0755);
    EXPECT_EQ(dir.read("ro/s.fa.cln"), "#ACGT#");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST(FastaCleaner, ConcurrentCleanersAllSucceed) {
    TempDir dir;
    std::string fasta;
    std::string clean;
    for (int record = 0; record < 200000; ++record) {
        fasta += ">r" + std::to_string(record) + "\nacgtnACGTT\n";
        clean += "#ACGTNACGTT";
    }
    clean += "#";
    dir.write("s.fa", fasta);
    std::vector<pid_t> children;
    for (int k = 0; k < 6; ++k) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            try {
                CFastaCleaner cleaner;
                cleaner(dir.file("s.fa"));
                std::ifstream in(dir.file("s.fa.cln"), std::ios::binary);
                std::string seen((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
                _exit(seen == clean ? 0 : 3);
            } catch (...) {
                _exit(4);
            }
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_EQ(dir.read("s.fa.cln"), clean);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"s.fa", "s.fa.cln", "s.fa.cln.from"}));
}

}  // namespace
