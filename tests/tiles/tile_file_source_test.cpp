// Where a merge takes tile files from: a regular file that no other user can change, in a folder
// that no other user can change, read whole; anything else is refused, a FIFO or a device
// without waiting on it, with a message naming the file and why.
#include "tiles/tile_file_source.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run_velmor.hpp"
#include "tiles/tile_file.hpp"

namespace {

using velmor_test::TempDir;

constexpr const char* kWhy = ": a tile that another user can change is not merged.";

// The message ReadTrustedTileFile(name) fails with, or "" when it reads the file.
std::string Refusal(const std::string& name) {
    try {
        ReadTrustedTileFile(name);
        return "";
    } catch (const CTileError& error) {
        return error.what();
    }
}

// A file of dir with the given mode, whatever the umask.
void WriteWithMode(const TempDir& dir, const std::string& name, const std::string& text,
                   mode_t mode) {
    dir.write(name, text);
    ASSERT_EQ(chmod(dir.file(name).c_str(), mode), 0);
}

TEST(TileFileSource, ReadsATrustedFileWhole) {
    TempDir dir;
    const std::string text("velmor-tile 2\n\0\xff rest", 20);
    WriteWithMode(dir, "t.tile", text, 0644);
    EXPECT_EQ(ReadTrustedTileFile(dir.file("t.tile")), text);
    WriteWithMode(dir, "empty.tile", "", 0600);
    EXPECT_EQ(ReadTrustedTileFile(dir.file("empty.tile")), "");
    // A link leads to a file in a folder as closed as its own.
    std::filesystem::create_directory(dir.file("tiles"));
    ASSERT_EQ(chmod(dir.file("tiles").c_str(), 0755), 0);
    WriteWithMode(dir, "tiles/0-0.tile", text, 0444);
    std::filesystem::create_symlink("tiles/0-0.tile", dir.file("link.tile"));
    EXPECT_EQ(ReadTrustedTileFile(dir.file("link.tile")), text);
}

TEST(TileFileSource, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo.tile").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.tile"));
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("none.tile"), "cannot open tile file " + dir.file("none.tile") + "."},
        {dir.file("folder.tile"),
         "cannot read tile file " + dir.file("folder.tile") + ": it is not a regular file."},
        // Opened to be read with no writer, a FIFO would block the merge for good.
        {dir.file("fifo.tile"),
         "cannot read tile file " + dir.file("fifo.tile") + ": it is not a regular file."},
        {"/dev/zero", "cannot read tile file /dev/zero: it is not a regular file."},
    };
    for (const auto& c : cases) EXPECT_EQ(Refusal(c.first), c.second);
}

TEST(TileFileSource, RefusesWhatAnotherUserCanWrite) {
    TempDir dir;
    WriteWithMode(dir, "group.tile", "x", 0664);
    WriteWithMode(dir, "others.tile", "x", 0602);
    for (const char* folder : {"shared", "open"}) {
        std::filesystem::create_directory(dir.file(folder));
        WriteWithMode(dir, std::string(folder) + "/t.tile", "x", 0644);
    }
    ASSERT_EQ(chmod(dir.file("shared").c_str(), 0775), 0);
    ASSERT_EQ(chmod(dir.file("open").c_str(), 01777), 0);
    // A link in a closed folder to a file in an open one: whoever writes there can change it.
    std::filesystem::create_symlink("open/t.tile", dir.file("link.tile"));
    const std::string open = std::filesystem::canonical(dir.file("open")).string();
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("group.tile"), "tile file " + dir.file("group.tile") +
                                     " can be written by its group or by others (mode 0664)" +
                                     kWhy},
        {dir.file("others.tile"), "tile file " + dir.file("others.tile") +
                                      " can be written by its group or by others (mode 0602)" +
                                      kWhy},
        {dir.file("shared/t.tile"),
         "the folder " + dir.file("shared") + " of tile file " + dir.file("shared/t.tile") +
             " can be written by its group or by others (mode 0775)" + kWhy},
        {dir.file("open/t.tile"),
         "the folder " + dir.file("open") + " of tile file " + dir.file("open/t.tile") +
             " can be written by its group or by others (mode 1777)" + kWhy},
        {dir.file("link.tile"), "the folder " + open + " of tile file " + dir.file("link.tile") +
                                    " can be written by its group or by others (mode 1777)" + kWhy},
    };
    for (const auto& c : cases) EXPECT_EQ(Refusal(c.first), c.second);
    for (const char* folder : {"shared", "open"}) chmod(dir.file(folder).c_str(), 0700);
}

// Only root can give a file to another user, and root's own files are trusted like ours.
TEST(TileFileSource, RefusesWhatBelongsToAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to user nobody";
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "there is no user nobody";
    const std::string uid = std::to_string(nobody->pw_uid);
    TempDir dir;
    WriteWithMode(dir, "theirs.tile", "x", 0644);
    ASSERT_EQ(chown(dir.file("theirs.tile").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    std::filesystem::create_directory(dir.file("theirs"));
    WriteWithMode(dir, "theirs/t.tile", "x", 0644);
    ASSERT_EQ(chmod(dir.file("theirs").c_str(), 0755), 0);
    ASSERT_EQ(chown(dir.file("theirs").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_EQ(Refusal(dir.file("theirs.tile")),
              "tile file " + dir.file("theirs.tile") + " belongs to user " + uid + kWhy);
    EXPECT_EQ(Refusal(dir.file("theirs/t.tile")), "the folder " + dir.file("theirs") +
                                                      " of tile file " + dir.file("theirs/t.tile") +
                                                      " belongs to user " + uid + kWhy);
}

}  // namespace
