// Result files named by the user: which names are replaced through a temporary, which are written
// in place or directly, and which links are refused.
#include "atomic_file/user_output_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "name_swapper.hpp"
#include "run_as_nobody.hpp"
#include "run_velmor.hpp"
#include "traced_child.hpp"

namespace fs = std::filesystem;

namespace {

using velmor_test::TempDir;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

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

// A file of another user is never written in place, not even by root: in a shared folder that
// user may swap it for a link to any file between a check and the open.
TEST(UserOutputFile, FileOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TempDir dir;
    dir.write("theirs", "their results");
    ASSERT_EQ(chown(dir.file("theirs").c_str(), kNobody, kNogroup), 0);
    velmor::UserOutputFile file(dir.file("theirs"));
    EXPECT_FALSE(file.Open(7));
    EXPECT_EQ(dir.read("theirs"), "their results");
}

// What stands at the name changes right after the writer looked at it: a link to a private
// file, or (for root) a file of another user, is put there. The writer must write only what it
// checked, or nothing: the private file never changes.
TEST(UserOutputFile, NameSwappedAfterTheLookIsNeverWrittenThrough) {
    const struct {
        const char* what;
        bool secondLink;  // a second hard link, so the file is written in place
        bool intruderIsLink;
        bool opened;
    } cases[] = {
        {"replaced file, a link put there", false, true, true},
        {"file written in place, a link put there", true, true, false},
        {"file written in place, another user's file put there", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.intruderIsLink && geteuid() != 0) {
            std::cout << "[ skipped ] " << c.what
                      << ": only root can give a file to another user\n";
            continue;
        }
        TempDir dir;
        dir.write("private", "private bytes");
        chmod(dir.file("private").c_str(), 0600);
        dir.write("m", "old matrix");
        if (c.secondLink) fs::create_hard_link(dir.file("m"), dir.file("m2"));
        if (c.intruderIsLink) {
            fs::create_symlink(dir.file("private"), dir.file("intruder"));
        } else {
            dir.write("intruder", "their bytes");
            ASSERT_EQ(chown(dir.file("intruder").c_str(), kNobody, kNogroup), 0);
        }
        const std::string name = dir.file("m");
        const auto run = velmor_test::RunWithActionAfter(
            velmor_test::StatCalls(), "m",
            [&] {
                velmor::UserOutputFile file(name);
                if (!file.Open(7)) return 1;
                return file.Write("results") && file.Commit() ? 0 : 2;
            },
            [&] {
                fs::rename(name, dir.file("m.away"));
                fs::rename(dir.file("intruder"), name);
            });
        if (!run.unavailable.empty()) GTEST_SKIP() << run.unavailable;
        EXPECT_TRUE(run.acted);
        ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
        EXPECT_EQ(WEXITSTATUS(run.status), c.opened ? 0 : 1);
        EXPECT_EQ(dir.read("private"), "private bytes");
        EXPECT_EQ(dir.read("m.away"), "old matrix");
        if (c.opened) {
            EXPECT_EQ(dir.read("m"), "results");
            EXPECT_FALSE(fs::is_symlink(name));
        } else if (!c.intruderIsLink) {
            EXPECT_EQ(dir.read("m"), "their bytes");
        }
    }
}

// Runs body in a child process; its return value is the child's exit status.
template <class Body>
int StatusOfChild(Body body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Names of the process's own descriptors are written through the descriptor: a standard output
// appended to a log (velmor -o /dev/stdout >> log) is appended to, never truncated. A descriptor
// open only for reading is no output.
TEST(UserOutputFile, NamesOfOpenDescriptorsAreWrittenThroughThem) {
    TempDir dir;
    dir.write("log", "earlier lines\n");
    fs::create_symlink("/dev/stdout", dir.file("to-stdout"));
    const std::vector<std::string> names = {"/dev/stdout",     "/dev/fd/1",
                                            "/proc/self/fd/1", "/proc/thread-self/fd/1",
                                            "/dev/./stdout",   dir.file("to-stdout")};
    const std::string log = dir.file("log");
    const int status = StatusOfChild([&] {
        const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
        const int input = open("/dev/null", O_RDONLY);
        if (fd < 0 || dup2(fd, 1) != 1 || input < 0 || dup2(input, 0) != 0) return 100;
        std::vector<std::string> all = names;
        all.push_back("/proc/" + std::to_string(getpid()) + "/fd/1");
        for (std::size_t k = 0; k < all.size(); ++k) {
            velmor::UserOutputFile file(all[k]);
            const std::string line = "line " + std::to_string(k) + "\n";
            if (!file.Open(line.size()) || !file.Write(line) || !file.Commit())
                return 1 + static_cast<int>(k);
        }
        velmor::UserOutputFile input_name("/dev/stdin");
        return input_name.Open(1) ? 99 : 0;
    });
    EXPECT_EQ(status, 0);
    std::string expected = "earlier lines\n";
    for (std::size_t k = 0; k <= names.size(); ++k) expected += "line " + std::to_string(k) + "\n";
    EXPECT_EQ(dir.read("log"), expected);
}

// A file of the user's in a folder where no temporary can be created is written in place: the
// same file gets the new content. Root creates wherever it likes, so then the writer runs as
// user nobody, in a folder of nobody's.
TEST(UserOutputFile, FolderThatTakesNoTemporaryIsWrittenInPlace) {
    const velmor_test::NobodySandbox nobody;
    const bool asNobody = geteuid() == 0;
    if (asNobody && !nobody.unavailable().empty()) GTEST_SKIP() << nobody.unavailable();
    const TempDir dir = asNobody ? TempDir(nobody.path()) : TempDir();
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    dir.write("closed/m", "old matrix");
    const std::string folder = dir.file("closed");
    const std::string name = dir.file("closed/m");
    if (asNobody) {
        ASSERT_EQ(chown(name.c_str(), kNobody, kNogroup), 0);
        ASSERT_EQ(chown(folder.c_str(), kNobody, kNogroup), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const ino_t before = InodeOf(name);
    const int status = StatusOfChild([&] {
        if (asNobody && (setgid(kNogroup) != 0 || setuid(kNobody) != 0)) return 100;
        return WriteWhole(name, "results") ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.read("closed/m"), "results");
    EXPECT_EQ(InodeOf(name), before);
    chmod(folder.c_str(), 0755);
}

// A tmpfs of its own for the test: mounted in a mount namespace of this test process, so it
// is gone with the process whatever happens.
class SmallDisk {
  public:
    SmallDisk(const std::string& where, const std::string& options) : m_where(where) {
        if (geteuid() != 0) {
            m_unavailable = "only root can mount a small file system";
        } else if (unshare(CLONE_NEWNS) != 0 ||
                   mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            m_unavailable = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (m_unavailable.empty()) umount2(m_where.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& unavailable() const { return m_unavailable; }

  private:
    std::string m_where;
    std::string m_unavailable;
};

// Takes all the room left in folder's file system.
void Fill(const std::string& folder) {
    const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::vector<char> block(4096, 'f');
    while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0) close(fd);
}

// A file with a second link is written in place: it is emptied only when its file system holds
// the whole new content once the old is gone, else the open fails and both links keep the old
// content whole.
TEST(UserOutputFile, InPlaceWriteNeedsRoomForTheWholeContent) {
    constexpr std::size_t kOld = 100000;
    const struct {
        std::size_t size;
        bool opened;
    } cases[] = {{2 * kOld, false}, {kOld / 2, true}, {kOld, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir dir;
        const SmallDisk disk(dir.path(), "size=256k");
        if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
        const std::string old(kOld, 'o');
        dir.write("m", old);
        fs::create_hard_link(dir.file("m"), dir.file("m2"));
        Fill(dir.path());
        const std::string text(c.size, 'n');
        velmor::UserOutputFile file(dir.file("m"));
        ASSERT_EQ(file.Open(text.size()), c.opened);
        if (c.opened) {
            EXPECT_TRUE(file.Write(text));
            EXPECT_TRUE(file.Commit());
        }
        EXPECT_EQ(dir.read("m"), c.opened ? text : old);
        EXPECT_EQ(dir.read("m2"), c.opened ? text : old);
    }
}

// The attack on a matrix file in a shared folder, as a real race: a process of another user
// exchanges the file's name with a link to root's private file, again and again, while root
// writes the matrix there. Whatever the kind of the matrix file, the private file never changes.
TEST(UserOutputFile, SwappingAMatrixFileWithALinkNeverReachesThePrivateFile) {
    constexpr int kWrites = 400;
    const velmor_test::NobodySandbox nobody;
    if (!nobody.unavailable().empty()) GTEST_SKIP() << nobody.unavailable();
    const struct {
        const char* what;
        bool ours;        // root's own file (else nobody's)
        bool secondLink;  // with a second hard link, outside the shared folder
    } cases[] = {
        {"a file of the other user", false, false},
        {"root's file with one link", true, false},
        {"root's file with a second link", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir(nobody.path());
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        dir.write("private/secret", "root's bytes");
        ASSERT_EQ(chmod(dir.file("private").c_str(), 0700), 0);
        ASSERT_EQ(chmod(dir.file("private/secret").c_str(), 0600), 0);
        fs::create_directory(dir.file("shared"));
        ASSERT_EQ(chown(dir.file("shared").c_str(), kNobody, kNogroup), 0);
        ASSERT_EQ(chmod(dir.file("shared").c_str(), 0775), 0);
        const std::string matrix = dir.file("shared/m.dist");
        const std::string link = dir.file("shared/link");
        dir.write("shared/m.dist", "old matrix");
        if (!c.ours) {
            ASSERT_EQ(chown(matrix.c_str(), kNobody, kNogroup), 0);
        }
        if (c.secondLink) fs::create_hard_link(matrix, dir.file("private/m2"));
        fs::create_symlink(dir.file("private/secret"), link);
        ASSERT_EQ(lchown(link.c_str(), kNobody, kNogroup), 0);

        const velmor_test::NameSwapper swapper(matrix, link, kNobody, kNogroup);
        ASSERT_TRUE(swapper.Swapping(matrix)) << "the other user's process does not swap";
        int written = 0;
        for (int k = 0; k < kWrites; ++k) {
            velmor::UserOutputFile file(matrix);
            const std::string text = "matrix " + std::to_string(k) + "\n";
            written += file.Open(text.size()) && file.Write(text) && file.Commit();
            ASSERT_EQ(dir.read("private/secret"), "root's bytes") << "after write " << k;
        }
        std::cout << "[ info ] " << c.what << ": " << written << " of " << kWrites
                  << " writes went through\n";
    }
}

}  // namespace
