// Derived files a run finds on disk are reused as they are, so each reuse is a claim that the file
// still belongs to its input and that no one else could have put it there. These runs meet a
// FASTA file replaced behind its clean file, links and files of other users at derived names,
// index folders reached by other names, and inputs that would never end; each gives the distances
// of a fresh run or refuses, and leaves what it does not own untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "faults_support.hpp"
#include "run_as_nobody.hpp"
#include "run_velmor.hpp"

namespace {

using faults_test::Listings;
using faults_test::RandomDnaFasta;
using velmor_test::RunResult;
using velmor_test::TempDir;

constexpr uid_t kNobody = 65534;

// The matrices of a run over files with these contents in a folder that holds nothing else.
std::string FreshListings(const std::vector<std::pair<std::string, std::string>>& files,
                          const std::vector<std::string>& args) {
    const TempDir dir;
    for (const auto& [name, content] : files) dir.write(name, content);
    const RunResult run = velmor_test::run_velmor(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    return Listings(run.out);
}

// Sets the modification time of name to seconds after the epoch.
void SetModified(const std::string& name, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

struct stat StatusOf(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(lstat(name.c_str(), &status), 0) << name;
    return status;
}

TEST(FaultsTrust, FastaFileChangedBehindItsCleanFileIsCleanedAgainWhateverItsTime) {
    const std::string a1 = RandomDnaFasta("a", 3000, 1);
    const std::string a2 = RandomDnaFasta("a", 3000, 2);
    const std::string b = RandomDnaFasta("b", 3000, 3);
    const std::vector<std::string> args = {"a.fa", "b.fa"};
    const std::string expected = FreshListings({{"a.fa", a2}, {"b.fa", b}}, args);
    ASSERT_NE(expected, FreshListings({{"a.fa", a1}, {"b.fa", b}}, args));

    // Replaced by mv with a file older than the clean file (a copy that kept its time).
    {
        const TempDir dir;
        dir.write("a.fa", a1);
        dir.write("b.fa", b);
        ASSERT_EQ(velmor_test::run_velmor(dir, args).status, 0);
        dir.write("new.fa", a2);
        SetModified(dir.file("new.fa"), 1000000000);
        ASSERT_EQ(rename(dir.file("new.fa").c_str(), dir.file("a.fa").c_str()), 0);
        const RunResult run = velmor_test::run_velmor(dir, args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Cleaning file a.fa"), std::string::npos);
        EXPECT_EQ(Listings(run.out), expected);
    }
    // Cleaned while it was still being written: the same file grown afterwards, its time set
    // back to what the first run saw.
    {
        const TempDir dir;
        dir.write("a.fa", a2.substr(0, 1000));
        dir.write("b.fa", b);
        SetModified(dir.file("a.fa"), 1000000000);
        ASSERT_EQ(velmor_test::run_velmor(dir, args).status, 0);
        dir.write("a.fa", a2);
        SetModified(dir.file("a.fa"), 1000000000);
        const RunResult run = velmor_test::run_velmor(dir, args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Listings(run.out), expected);
    }
}

TEST(FaultsTrust, LinksAndFilesOfAnotherUserAtDerivedNamesAreReplacedNeverFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string a = RandomDnaFasta("a", 3000, 4);
    const std::string b = RandomDnaFasta("b", 3000, 5);
    const std::vector<std::string> args = {"a.fa", "b.fa"};
    const std::string expected = FreshListings({{"a.fa", a}, {"b.fa", b}}, args);

    const TempDir dir;
    dir.write("a.fa", a);
    dir.write("b.fa", b);
    ASSERT_EQ(chmod(dir.file("a.fa").c_str(), 0600), 0);
    // A secret of root's, and another user's link to it where a.fa's clean file belongs; another
    // user's planted clean text of b.fa, newer than b.fa.
    const std::string secret = "ACGTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT";
    dir.write("secret", secret);
    ASSERT_EQ(chmod(dir.file("secret").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("secret"), dir.file("a.fa.cln"));
    ASSERT_EQ(lchown(dir.file("a.fa.cln").c_str(), kNobody, kNobody), 0);
    dir.write("b.fa.cln", std::string(3000, 'A'));
    ASSERT_EQ(chown(dir.file("b.fa.cln").c_str(), kNobody, kNobody), 0);
    SetModified(dir.file("b.fa"), 1000000000);

    const RunResult run = velmor_test::run_velmor(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Listings(run.out), expected);
    EXPECT_EQ(dir.read("secret"), secret);
    EXPECT_EQ(StatusOf(dir.file("secret")).st_mode & 07777, 0600u);
    for (const std::string name : {"a.fa.cln", "a.fa.cln.array", "a.fa.cln.from", "b.fa.cln"}) {
        SCOPED_TRACE(name);
        const struct stat status = StatusOf(dir.file(name));
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_uid, 0u);
        // No more readable than the FASTA file they come from.
        if (name[0] == 'a') {
            EXPECT_EQ(status.st_mode & 077, 0u);
        }
    }
}

TEST(FaultsTrust, CleanFileOthersCanWriteAndTheRunCannotReplaceIsRefusedWithAWayOut) {
    const velmor_test::NobodySandbox nobody;
    if (!nobody.unavailable().empty()) GTEST_SKIP() << nobody.unavailable();
    const TempDir dir(nobody.path());
    dir.write("a.fa", RandomDnaFasta("a", 500, 6));
    dir.write("b.fa", RandomDnaFasta("b", 500, 7));
    dir.write("a.fa.cln", std::string(500, 'A'));
    ASSERT_EQ(chmod(dir.file("a.fa.cln").c_str(), 0666), 0);
    // Root's folder, which nobody reads but cannot write.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);

    const RunResult run = nobody.run(dir, {"-o", "/dev/null", "a.fa", "b.fa"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "CFastaCleaner: Error opening clean file\nFilename: a.fa.cln...\n"
              "Velmor: the clean file there is writable by others, so it is not used, and it "
              "cannot be replaced: keep the derived files elsewhere with --index-dir=FOLDER.\n");
    EXPECT_EQ(dir.read("a.fa.cln"), std::string(500, 'A'));
}

TEST(FaultsTrust, IndexFolderNamesDerivedFilesByTheRealPathAndChecksItOnReuse) {
    const std::string inA = RandomDnaFasta("x", 3000, 8);
    const std::string inB = RandomDnaFasta("x", 3000, 9);
    const std::string y = RandomDnaFasta("y", 3000, 10);
    const TempDir dir;
    dir.write("A/x.fa", inA);
    dir.write("B/x.fa", inB);
    dir.write("y.fa", y);
    std::filesystem::create_directories(dir.file("B/deep"));
    std::filesystem::create_directory_symlink("../B/deep", dir.file("A/sub"));
    auto run = [&](const std::string& x) {
        const RunResult result = velmor_test::run_velmor(dir, {"-i", "idx", x, "y.fa"});
        EXPECT_EQ(result.status, 0) << result.err;
        return Listings(result.out);
    };
    const std::string ofA = run("A/x.fa");
    const std::string ofB = run("B/x.fa");
    ASSERT_NE(ofA, ofB);
    // A/sub/.. is B, not A.
    EXPECT_EQ(run("A/sub/../x.fa"), ofB);

    // Each input's derived files under the other's names, as a collision of their hashes would
    // leave them: the recorded path tells them apart, and each is made again.
    std::vector<std::string> stems;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("idx"))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("x.fa.", 0) == 0 && entry.path().extension() == ".cln")
            stems.push_back("idx/" + name.substr(0, name.size() - 4));
    }
    ASSERT_EQ(stems.size(), 2u);
    for (const std::string suffix : {".cln", ".cln.array", ".cln.from"}) {
        const std::string one = dir.file(stems[0] + suffix), other = dir.file(stems[1] + suffix);
        std::filesystem::rename(one, one + ".swap");
        std::filesystem::rename(other, one);
        std::filesystem::rename(one + ".swap", other);
    }
    EXPECT_EQ(run("A/x.fa"), ofA);
    EXPECT_EQ(run("B/x.fa"), ofB);
}

}  // namespace
