// Names in the index folder and the folder's safety rule.
#include "derived_files/index_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_velmor.hpp"

namespace {

using velmor::IndexStem;

TEST(IndexDir, HashIsFixedFnv1a) {
    // Published FNV-1a 64 values: a changed hash would orphan every index folder in use.
    EXPECT_EQ(velmor::NameHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(velmor::NameHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(velmor::NameHash("foobar"), 0x85944171f73967e8ull);
}

TEST(IndexDir, StemKeepsBaseNameAndFolderHash) {
    const std::string stem = IndexStem("/idx", "/data/one/x.fa");
    EXPECT_EQ(stem, "/idx/x.fa.d374e66d5bb50441");
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(velmor::NameHash("/data/one")));
    EXPECT_EQ(stem, std::string("/idx/x.fa.") + hex);
    EXPECT_EQ(IndexStem("/idx/", "/data/one/x.fa"), stem);
    // The same folder however it is written; another folder, another name.
    EXPECT_EQ(IndexStem("/idx", "/data/./two/../one/x.fa"), stem);
    EXPECT_NE(IndexStem("/idx", "/data/two/x.fa"), stem);
    // Relative names are taken from the working folder.
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(IndexStem("i", "x.fa"), IndexStem("i", here + "/x.fa"));
    EXPECT_EQ(IndexStem("i", "./x.fa"), IndexStem("i", here + "/x.fa"));
}

TEST(IndexDir, FolderSafetyRule) {
    velmor_test::TempDir dir;
    const struct {
        const char* name;
        mode_t mode;
        bool usable;
    } cases[] = {{"own", 0700, true},     {"readable", 0755, true}, {"group", 0770, false},
                 {"others", 0707, false}, {"sticky", 01777, false}, {"groupOnly", 0720, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.file(c.name);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        const std::string refused = velmor::PrepareIndexFolder(folder);
        EXPECT_EQ(refused.empty(), c.usable) << refused;
        if (!c.usable) {
            EXPECT_NE(refused.find("writable by group or others"), std::string::npos);
        }
    }
    // A missing folder is made, for its owner only; a file is no folder.
    const std::string made = dir.file("made");
    EXPECT_EQ(velmor::PrepareIndexFolder(made), "");
    struct stat status {};
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    dir.write("file", "x");
    EXPECT_NE(velmor::PrepareIndexFolder(dir.file("file")).find("is not a folder"),
              std::string::npos);
    EXPECT_NE(velmor::PrepareIndexFolder(dir.file("no/such")).find("cannot be created"),
              std::string::npos);
}

TEST(IndexDir, FolderOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    velmor_test::TempDir dir;
    const std::string folder = dir.file("theirs");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_NE(velmor::PrepareIndexFolder(folder).find("belongs to another user"),
              std::string::npos);
}

}  // namespace
