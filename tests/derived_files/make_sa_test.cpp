// make_sa: the suffix array file's bytes and console text, replacing an existing file, the
// failure exits, and the in-memory form.
#include "derived_files/make_sa.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "as_the_program.hpp"
#include "run_velmor.hpp"
#include "suffix_array_oracle.hpp"
#include "test_seed.hpp"

namespace {

using velmor_test::TempDir;

const char* const success_text = "Constructing suffix array...Writing to file...Done.\n";

// Little-endian 4-byte records, written out here independently of make_sa.
std::string records(const std::vector<std::int32_t>& entries) {
    return velmor_test::SuffixArrayRecords(entries);
}

std::vector<std::int32_t> reference_suffix_array(const std::string& text) {
    return velmor_test::ReferenceSuffixArray(text);
}

// Inside a death test: runs body as the program would, ending the process with its status.
template <class Body>
void as_the_program(Body body) {
    std::exit(velmor_test::StatusAsTheProgram(body));
}

const unsigned char* bytes_of(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Runs the file form with standard output captured; returns what was printed.
std::string run_make_sa(const std::string& text, const std::string& name) {
    testing::internal::CaptureStdout();
    const int result =
        make_sa(static_cast<std::uint32_t>(text.size()), bytes_of(text), name.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    return out;
}

// Inside a death test: sends standard output to standard error, where EXPECT_EXIT looks.
void stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Inside a death test: writes beyond bytes fail with EFBIG instead of raising SIGXFSZ.
void limit_file_size(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

std::string escape_regex(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

TEST(MakeSa, WritesLittleEndianRecords) {
    const struct {
        std::string text;
        std::string existing;  // content of a file of the same name beforehand, if not empty
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"banana", "", {5, 3, 1, 0, 4, 2}},
        {"", "", {}},
        {"banana", std::string(100, 'x'), {5, 3, 1, 0, 4, 2}},
        {"ba", std::string(100, 'x'), {1, 0}},
        {"\xe9"
         "Z",
         "",
         {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\", existing file of " +
                     std::to_string(c.existing.size()) + " bytes");
        TempDir dir;
        if (!c.existing.empty()) dir.write("seq.cln.array", c.existing);
        EXPECT_EQ(run_make_sa(c.text, dir.file("seq.cln")), success_text);
        EXPECT_EQ(dir.read("seq.cln.array"), records(c.expected));
        EXPECT_EQ(dir.files(), std::vector<std::string>{"seq.cln.array"});
    }
    // The banana file, byte by byte.
    EXPECT_EQ(records({5, 3, 1, 0, 4, 2}),
              std::string("\x05\0\0\0\x03\0\0\0\x01\0\0\0\0\0\0\0\x04\0\0\0\x02\0\0\0", 24));
}

// Entries above 65535 use all four bytes of a record.
TEST(MakeSa, LongRandomTextMatchesPlainSorting) {
    const unsigned seed = velmor_test::test_seed();
    SCOPED_TRACE(testing::Message() << "VELMOR_TEST_SEED=" << seed);
    std::mt19937 random(seed);
    std::string text(70000, 'A');
    for (char& c : text) c = "ACGT"[random() % 4];
    TempDir dir;
    run_make_sa(text, dir.file("long"));
    EXPECT_EQ(dir.read("long.array"), records(reference_suffix_array(text)));
}

TEST(MakeSa, FileGetsTheUsualPermissions) {
    TempDir dir;
    const mode_t old_mask = umask(027);
    run_make_sa("abc", dir.file("seq"));
    umask(old_mask);
    struct stat info {};
    ASSERT_EQ(stat(dir.file("seq.array").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(MakeSaDeathTest, MissingDirectoryCannotBeOpened) {
    TempDir dir;
    const std::string name = dir.file("missing/seq.cln");
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            as_the_program([&] { make_sa(6, bytes_of("banana"), name.c_str()); });
        },
        testing::ExitedWithCode(1),
        "^Constructing suffix array\\.\\.\\.Writing to file\\.\\.\\.ERROR: Unable to open text "
        "file " +
            escape_regex(name + ".array") + "\n$");
}

// A write that fails part-way (here the file size limit) leaves neither a short file nor a
// temporary one behind, and the file it would have replaced is kept.
TEST(MakeSaDeathTest, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    dir.write("seq.array", "old");
    const std::string name = dir.file("seq");
    const std::string text(5000, 'A');
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            limit_file_size(1000);
            as_the_program([&] {
                make_sa(static_cast<std::uint32_t>(text.size()), bytes_of(text), name.c_str());
            });
        },
        testing::ExitedWithCode(1),
        "^Constructing suffix array\\.\\.\\.Writing to file\\.\\.\\.ERROR: Unable to write suffix "
        "array file " +
            escape_regex(name + ".array") + ": File too large\n$");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"seq.array"});
    EXPECT_EQ(dir.read("seq.array"), "old");
}

TEST(MakeSaDeathTest, RefusesTextsOfTwoToThe31MinusOneBytes) {
    const unsigned char byte = 'A';
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            std::uint32_t out = 0;
            as_the_program([&] { make_sa(2147483647u, &byte, &out); });
        },
        testing::ExitedWithCode(1),
        "^\nmake_sa: a text of 2147483647 bytes is too long for a suffix array; the limit is "
        "2147483646 bytes\n$");
}

// Two processes building the same file at once both succeed and leave one complete file.
TEST(MakeSa, ConcurrentBuildsOfTheSameFile) {
    std::mt19937 random(7);
    std::string text(400000, 'A');
    for (char& c : text) c = "ACGT"[random() % 4];
    TempDir dir;
    const std::string name = dir.file("seq");
    std::fflush(stdout);
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            _exit(make_sa(static_cast<std::uint32_t>(text.size()), bytes_of(text), name.c_str()));
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_EQ(dir.files(), std::vector<std::string>{"seq.array"});
    EXPECT_EQ(dir.read("seq.array"), records(reference_suffix_array(text)));
}

TEST(MakeSa, InMemoryFormPrintsNothing) {
    std::vector<std::uint32_t> out(6, 99);
    testing::internal::CaptureStdout();
    EXPECT_EQ(make_sa(6, bytes_of("banana"), out.data()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(out, (std::vector<std::uint32_t>{5, 3, 1, 0, 4, 2}));
}

}  // namespace
