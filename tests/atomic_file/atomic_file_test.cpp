// The writer of derived files: what it does with names planted in a hostile folder, with each
// kind of final name, with a write that fails part-way, and with a run ended by a signal.
#include "atomic_file/atomic_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "atomic_file/temporary_name.hpp"
#include "atomic_file/temporary_registry.hpp"
#include "run_velmor.hpp"

namespace fs = std::filesystem;

namespace {

using velmor_test::TempDir;

// A random source that the test can replay from any state it set.
std::uint64_t g_next = 0;
void ReplayableBytes(unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        g_next = g_next * 6364136223846793005u + 1442695040888963407u;
        bytes[i] = static_cast<unsigned char>(g_next >> 56);
    }
}
void StuckBytes(unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = 'x';
}

// Sets a random source for the life of the object.
class RandomSource {
  public:
    explicit RandomSource(velmor::RandomBytes source)
        : m_previous(velmor::SetTemporaryRandomSource(source)) {}
    ~RandomSource() { velmor::SetTemporaryRandomSource(m_previous); }

  private:
    velmor::RandomBytes m_previous;
};

// Entries of the folder, symlinks included, by name.
std::set<std::string> Entries(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

bool WriteWhole(const std::string& name, const std::string& text) {
    velmor::AtomicFile file(name);
    return file.Open() && file.Write(text) && file.Commit();
}

TEST(AtomicFile, HostileFolderWithLinksAtEveryNameTriedFirst) {
    constexpr int kPlanted = 60;
    TempDir dir;
    dir.write("victim", "precious");
    const std::string final = dir.file("s.fa.cln");
    RandomSource replay(ReplayableBytes);
    g_next = 0;
    std::set<std::string> planted;
    for (int k = 0; k < kPlanted; ++k) {
        const std::string name = velmor::TemporaryName(final);
        fs::create_symlink(dir.file("victim"), name);
        planted.insert(fs::path(name).filename().string());
    }
    ASSERT_EQ(planted.size(), static_cast<std::size_t>(kPlanted));

    g_next = 0;
    ASSERT_TRUE(WriteWhole(final, "#ACGT#"));
    EXPECT_EQ(dir.read("victim"), "precious");
    EXPECT_EQ(dir.read("s.fa.cln"), "#ACGT#");
    EXPECT_FALSE(fs::is_symlink(final));
    std::set<std::string> expected = planted;
    expected.insert({"victim", "s.fa.cln"});
    EXPECT_EQ(Entries(dir), expected);
    for (const std::string& name : planted) EXPECT_TRUE(fs::is_symlink(dir.file(name))) << name;
}

TEST(AtomicFile, GivesUpWhenEveryNameIsTaken) {
    TempDir dir;
    dir.write("victim", "precious");
    RandomSource stuck(StuckBytes);
    const std::string final = dir.file("s.array");
    fs::create_symlink(dir.file("victim"), velmor::TemporaryName(final));
    velmor::AtomicFile file(final);
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(file.Error(), EEXIST);
    EXPECT_EQ(dir.read("victim"), "precious");
    EXPECT_FALSE(fs::exists(fs::symlink_status(final)));
}

TEST(AtomicFile, TemporaryNamesAreUnpredictableAndFitTheFolder) {
    TempDir dir;
    const std::string longest = dir.file(std::string(255, 'n'));
    std::set<std::string> seen;
    for (int k = 0; k < 100; ++k) {
        const std::string name = velmor::TemporaryName(dir.file("out.dist"));
        EXPECT_EQ(name.rfind(dir.file("out.dist."), 0), 0u) << name;
        seen.insert(name);
        EXPECT_EQ(fs::path(velmor::TemporaryName(longest)).filename().string().size(), 255u);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(AtomicFile, FinalNamesThatCannotTakeAFile) {
    TempDir dir;
    fs::create_directory(dir.file("folder"));
    fs::create_symlink(dir.file("nowhere/target"), dir.file("dangling"));
    fs::create_symlink(dir.file("absent"), dir.file("dangling-here"));
    const struct {
        std::string name;
        int error;
    } cases[] = {
        {dir.file("missing/s.array"), ENOENT},
        {dir.file("folder"), EISDIR},
        {dir.file(std::string(256, 'n')), ENAMETOOLONG},
        {dir.file("dangling"), ENOENT},
        // The writer would create the link's target, in a folder others may write.
        {dir.file("dangling-here"), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velmor::AtomicFile file(c.name);
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.Error(), c.error);
    }
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"folder", "dangling", "dangling-here"}));
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
}

TEST(AtomicFile, LinkAtTheFinalNameIsReplacedItsTargetLeftAlone) {
    TempDir dir;
    dir.write("target", "someone else's");
    fs::create_symlink(dir.file("target"), dir.file("s.array"));
    ASSERT_TRUE(WriteWhole(dir.file("s.array"), "new"));
    EXPECT_FALSE(fs::is_symlink(dir.file("s.array")));
    EXPECT_EQ(dir.read("s.array"), "new");
    EXPECT_EQ(dir.read("target"), "someone else's");
}

TEST(AtomicFile, OldFileStaysWholeUntilTheCommit) {
    TempDir dir;
    dir.write("out", "previous results");
    {
        velmor::AtomicFile file(dir.file("out"));
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write(std::string(200000, 'n')));
        EXPECT_EQ(dir.read("out"), "previous results");
        EXPECT_EQ(Entries(dir).size(), 2u);  // the file and the temporary
        // Ends without a commit, as a failing run does.
    }
    EXPECT_EQ(dir.read("out"), "previous results");
    EXPECT_EQ(Entries(dir), std::set<std::string>{"out"});

    ASSERT_TRUE(WriteWhole(dir.file("out"), "new results"));
    EXPECT_EQ(dir.read("out"), "new results");
    EXPECT_EQ(Entries(dir), std::set<std::string>{"out"});
}

TEST(AtomicFile, FileGetsTheUsualPermissionsAndItsStamp) {
    TempDir dir;
    const mode_t oldMask = umask(027);
    velmor::AtomicFile file(dir.file("s"));
    const bool written = file.Open() && file.Write("abc") && file.Commit();
    umask(oldMask);
    ASSERT_TRUE(written);
    struct stat status {};
    ASSERT_EQ(stat(dir.file("s").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_TRUE(file.Committed() == velmor::StampOf(status));
}

// Runs body in a child process and returns its wait status.
template <class Body>
int InChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// The first write past the file size limit fails, and every later one is refused without
// touching the file: a writer on a full disk stops at once.
TEST(AtomicFile, StopsAtTheFirstFailedWrite) {
    TempDir dir;
    dir.write("s", "old");
    const std::string name = dir.file("s");
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        velmor::AtomicFile file(name);
        if (!file.Open()) _exit(2);
        const std::string block(40000, 'b');
        int accepted = 0;
        while (accepted < 1000 && file.Write(block)) ++accepted;
        if (accepted >= 1000 || file.Error() != EFBIG) _exit(3);
        // Nothing more is taken once a write has failed, and the temporary goes.
        std::string temporary;
        for (const auto& entry : fs::directory_iterator(fs::path(name).parent_path())) {
            if (entry.path() != name) temporary = entry.path().string();
        }
        if (temporary.empty() || file.Write("more") || file.Commit()) _exit(4);
        _exit(fs::exists(temporary) ? 5 : 0);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(dir.read("s"), "old");
    EXPECT_EQ(Entries(dir), std::set<std::string>{"s"});
}

TEST(AtomicFile, SignalsRemoveTheTemporaryAndEndTheProcessByTheSameSignal) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        dir.write("out", "previous results");
        const std::string name = dir.file("out");
        const int status = InChild([&] {
            ::signal(signal, SIG_DFL);
            velmor::RemoveTemporariesOnSignals();
            velmor::AtomicFile first(name);
            velmor::AtomicFile second(name + ".acs");
            if (!first.Open() || !second.Open() || !first.Write("partial")) _exit(2);
            raise(signal);
            _exit(3);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(dir.read("out"), "previous results");
        EXPECT_EQ(Entries(dir), std::set<std::string>{"out"});
    }
}

// A signal ignored when the program starts (nohup, a background job) stays ignored.
TEST(AtomicFile, SignalIgnoredAtStartStaysIgnored) {
    const int status = InChild([] {
        signal(SIGHUP, SIG_IGN);
        velmor::RemoveTemporariesOnSignals();
        raise(SIGHUP);
        _exit(0);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
