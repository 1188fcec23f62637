// Result files named by the user: which names are replaced through a temporary, which are written
// in place or directly, and which links are refused.
#include "atomic_file/user_output_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "run_velmor.hpp"

namespace fs = std::filesystem;

namespace {

using velmor_test::TempDir;

constexpr uid_t kNobody = 65534;

ino_t InodeOf(const std::string& name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool WriteWhole(const std::string& name, const std::string& text) {
    velmor::UserOutputFile file(name);
    return file.Open(text.size()) && file.Write(text) && file.Commit();
}

TEST(UserOutputFile, EachKindOfName) {
    TempDir dir;
    dir.write("plain", "old");
    chmod(dir.file("plain").c_str(), 0600);
    dir.write("linked", "old");
    fs::create_hard_link(dir.file("linked"), dir.file("second-link"));
    dir.write("target", "old");
    fs::create_symlink("target", dir.file("ours"));
    fs::create_directory(dir.file("folder"));
    const struct {
        const char* name;
        bool replaced;       // a new file under the name (else the same inode, or none)
        const char* reader;  // where the new text must show
    } cases[] = {
        {"new", false, "new"},
        {"plain", true, "plain"},
        {"linked", false, "second-link"},
        {"ours", true, "target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ino_t before = InodeOf(dir.file(c.reader));
        ASSERT_TRUE(WriteWhole(dir.file(c.name), "results"));
        EXPECT_EQ(dir.read(c.reader), "results");
        if (before != 0) {
            EXPECT_EQ(InodeOf(dir.file(c.reader)) != before, c.replaced);
        }
    }
    struct stat status {};
    ASSERT_EQ(stat(dir.file("plain").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);  // the replaced file keeps its permissions
    EXPECT_TRUE(fs::is_symlink(dir.file("ours")));
    EXPECT_TRUE(WriteWhole("/dev/null", "results"));

    velmor::UserOutputFile folder(dir.file("folder"));
    EXPECT_FALSE(folder.Open(7));
    // A device that takes no byte: the failure is reported, the device left alone.
    velmor::UserOutputFile full("/dev/full");
    ASSERT_TRUE(full.Open(100000));
    full.Write(std::string(100000, 'r'));
    EXPECT_FALSE(full.Commit());
    EXPECT_TRUE(fs::exists("/dev/full"));

    // Nothing else appeared beside them: no temporary is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 7);
}

TEST(UserOutputFile, UncommittedWriteLeavesThePreviousFileWhole) {
    TempDir dir;
    dir.write("out.dist", "previous results");
    {
        velmor::UserOutputFile file(dir.file("out.dist"));
        ASSERT_TRUE(file.Open(10));
        ASSERT_TRUE(file.Write("\t3\npartial"));
        EXPECT_EQ(dir.read("out.dist"), "previous results");
    }
    EXPECT_EQ(dir.read("out.dist"), "previous results");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"out.dist"});
}

// In a shared folder a link owned by someone else may have been planted to make the run write
// over a file of the user's.
TEST(UserOutputFile, LinkOwnedByAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    TempDir dir;
    dir.write("target", "the user's file");
    fs::create_symlink("target", dir.file("planted"));
    ASSERT_EQ(lchown(dir.file("planted").c_str(), kNobody, kNobody), 0);
    velmor::UserOutputFile file(dir.file("planted"));
    EXPECT_FALSE(file.Open(7));
    EXPECT_EQ(dir.read("target"), "the user's file");
}

}  // namespace
