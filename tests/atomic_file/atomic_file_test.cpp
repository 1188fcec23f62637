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
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "atomic_file/temporary_name.hpp"
#include "atomic_file/temporary_registry.hpp"
#include "run_velmor.hpp"
#include "traced_child.hpp"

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

// Every asynchronous signal whose default ends the process; QUIT and ABRT also dump a core,
// which the children do not write.
const int kCleanupSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGPIPE, SIGQUIT,
                               SIGABRT,   SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                               SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};

void NoCoreFiles() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

TEST(AtomicFile, SignalsRemoveTheTemporaryAndEndTheProcessByTheSameSignal) {
    std::vector<int> signals(std::begin(kCleanupSignals), std::end(kCleanupSignals));
    signals.insert(signals.end(), {SIGRTMIN, SIGRTMIN + 1, SIGRTMAX});
    for (int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        dir.write("out", "previous results");
        const std::string name = dir.file("out");
        const int status = InChild([&] {
            NoCoreFiles();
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
    for (int signal : {SIGHUP, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = InChild([signal] {
            ::signal(signal, SIG_IGN);
            velmor::RemoveTemporariesOnSignals();
            raise(signal);
            _exit(0);
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// Many threads each holding many temporaries (far more than a fixed table of slots would
// take): a signal still removes every one.
TEST(AtomicFile, SignalRemovesTheTemporariesOfEveryThread) {
    constexpr int kThreads = 8;
    constexpr int kFilesEach = 40;
    TempDir dir;
    const std::string folder = dir.path();
    const int status = InChild([&] {
        signal(SIGTERM, SIG_DFL);
        velmor::RemoveTemporariesOnSignals();
        std::vector<std::vector<std::unique_ptr<velmor::AtomicFile>>> files(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int k = 0; k < kFilesEach; ++k) {
                    files[t].push_back(std::make_unique<velmor::AtomicFile>(
                        folder + "/out" + std::to_string(t) + "." + std::to_string(k)));
                    if (!files[t].back()->Open()) _exit(2);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        if (Entries(dir).size() != kThreads * kFilesEach) _exit(3);
        raise(SIGTERM);
        _exit(4);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_EQ(Entries(dir), std::set<std::string>{});
}

// A run over the file size limit (ulimit -f) is not ended by SIGXFSZ with a partial
// temporary: the write fails with EFBIG, which the writer's caller reports.
TEST(AtomicFile, WritePastTheFileSizeLimitFailsLikeAFullDisk) {
    TempDir dir;
    const std::string name = dir.file("s");
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_DFL);
        velmor::RemoveTemporariesOnSignals();
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        velmor::AtomicFile file(name);
        if (!file.Open()) _exit(2);
        const bool written = file.Write(std::string(5000, 'b')) && file.Commit();
        _exit(!written && file.Error() == EFBIG ? 0 : 3);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(Entries(dir), std::set<std::string>{});
}

// The folder is opened once: renamed away after the Open, with a link to another folder put at
// its name, it still gets the file, and the other folder nothing.
TEST(AtomicFile, FolderSwappedAfterTheOpenStillGetsTheFile) {
    TempDir dir;
    fs::create_directory(dir.file("work"));
    fs::create_directory(dir.file("elsewhere"));
    velmor::AtomicFile file(dir.file("work/out"));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("results"));
    fs::rename(dir.file("work"), dir.file("moved"));
    fs::create_directory_symlink(dir.file("elsewhere"), dir.file("work"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(dir.read("moved/out"), "results");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("moved")), fs::directory_iterator()),
              1);
    EXPECT_TRUE(fs::is_empty(dir.file("elsewhere")));
}

// Someone who may write the folder puts another file under the name right after the rename:
// the commit must not pass the other file off as the one written. In a folder only the user
// may write, nobody else can, and the name is not checked again.
TEST(AtomicFile, NameReplacedRightAfterTheRenameFailsTheCommitInASharedFolder) {
    const struct {
        mode_t folder;
        bool committed;
    } cases[] = {{0755, true}, {0775, false}, {0757, false}, {0777, false}, {01777, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("folder mode " + std::to_string(c.folder));
        TempDir dir;
        fs::create_directory(dir.file("shared"));
        ASSERT_EQ(chmod(dir.file("shared").c_str(), c.folder), 0);
        dir.write("shared/other", "someone else's");
        const std::string name = dir.file("shared/out");
        const auto run = velmor_test::RunWithActionAfter(
            velmor_test::RenameCalls(), "out",
            [&] {
                velmor::AtomicFile file(name);
                if (!file.Open() || !file.Write("results")) return 2;
                if (file.Commit()) return 0;
                return file.Error() == ECANCELED ? 1 : 3;
            },
            [&] { fs::rename(dir.file("shared/other"), name); });
        if (!run.unavailable.empty()) GTEST_SKIP() << run.unavailable;
        EXPECT_TRUE(run.acted);
        ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
        EXPECT_EQ(WEXITSTATUS(run.status), c.committed ? 0 : 1);
        EXPECT_EQ(dir.read("shared/out"), "someone else's");
        EXPECT_EQ(
            std::distance(fs::directory_iterator(dir.file("shared")), fs::directory_iterator()), 1);
    }
}

}  // namespace
