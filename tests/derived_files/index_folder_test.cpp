// Names in the index folder and the folder's safety rule.
#include "derived_files/index_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "failures/run_failure.hpp"
#include "run_velmor.hpp"

namespace {

using velmor::IndexStem;

// The refusal of folder, or an empty text when it may be used.
std::string Refusal(const std::string& folder) {
    try {
        const velmor::CIndexFolder opened(folder);
    } catch (const velmor::RunFailure& failure) {
        EXPECT_EQ(failure.Status(), 1);
        return failure.Message();
    }
    return std::string();
}

TEST(IndexDir, HashIsFixedXxh3Of128Bits) {
    // Published XXH3-128 values: a changed hash would orphan every index folder in use.
    EXPECT_EQ(velmor::NameHash(""), "99aa06d3014798d86001c324468d497f");
    EXPECT_EQ(velmor::NameHash("a"), "a96faf705af16834e6c632b61e964e1f");
}

TEST(IndexDir, StemKeepsBaseNameAndTheHashOfTheRealPath) {
    velmor_test::TempDir dir;
    dir.write("one/x.fa", ">x\nA\n");
    dir.write("two/x.fa", ">x\nA\n");
    const std::string one = std::filesystem::canonical(dir.file("one/x.fa")).string();
    const std::string stem = IndexStem("/idx", dir.file("one/x.fa"));
    EXPECT_EQ(stem, "/idx/x.fa." + velmor::NameHash(one));
    EXPECT_EQ(IndexStem("/idx/", dir.file("one/x.fa")), stem);
    // The same file however it is written, links resolved; another file, another name.
    EXPECT_EQ(IndexStem("/idx", dir.file("two/../one/./x.fa")), stem);
    std::filesystem::create_directory_symlink(dir.file("one"), dir.file("link"));
    EXPECT_EQ(IndexStem("/idx", dir.file("link/x.fa")), stem);
    dir.write("deep/two/y.fa", ">y\nA\n");
    dir.write("deep/x.fa", ">x\nA\n");
    std::filesystem::create_directory_symlink(dir.file("deep/two"), dir.file("sub"));
    // sub/.. is the folder sub leads out of, deep, not dir: a lexical ".." would take dir's x.fa.
    dir.write("x.fa", ">x\nA\n");
    EXPECT_EQ(IndexStem("/idx", dir.file("sub/../x.fa")), IndexStem("/idx", dir.file("deep/x.fa")));
    EXPECT_NE(IndexStem("/idx", dir.file("sub/../x.fa")), IndexStem("/idx", dir.file("x.fa")));
    EXPECT_NE(IndexStem("/idx", dir.file("two/x.fa")), stem);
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
        const std::string refused = Refusal(folder);
        EXPECT_EQ(refused.empty(), c.usable) << refused;
        if (!c.usable) {
            EXPECT_NE(refused.find("writable by group or others"), std::string::npos);
        }
    }
    // A missing folder is made, for its owner only; a file is no folder.
    const std::string made = dir.file("made");
    EXPECT_EQ(Refusal(made), "");
    struct stat status {};
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    dir.write("file", "x");
    EXPECT_NE(Refusal(dir.file("file")).find("is not a folder"), std::string::npos);
    EXPECT_NE(Refusal(dir.file("no/such")).find("cannot be created"), std::string::npos);
}

TEST(IndexDir, FolderOrLinkOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    velmor_test::TempDir dir;
    const std::string folder = dir.file("theirs");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_NE(Refusal(folder).find("belongs to another user"), std::string::npos);
    // A folder of ours reached through their link: they could point it elsewhere at any time.
    ASSERT_EQ(mkdir(dir.file("ours").c_str(), 0700), 0);
    std::filesystem::create_directory_symlink(dir.file("ours"), dir.file("their-link"));
    ASSERT_EQ(lchown(dir.file("their-link").c_str(), 65534, 65534), 0);
    EXPECT_NE(Refusal(dir.file("their-link")).find("a link of another user"), std::string::npos);
    EXPECT_NE(Refusal(dir.file("their-link/")).find("a link of another user"), std::string::npos);
    EXPECT_EQ(Refusal(dir.file("ours")), "");
}

}  // namespace
