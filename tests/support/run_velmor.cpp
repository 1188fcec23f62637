/*
 * Forks a child for each program run, sends its output to files and turns the way it ended into a
 * result that tests can compare. Every run gets a capture folder of its own: spawn fills it,
 * waitpid yields the wait status, and collect reads both streams and deletes the folder. Blocking
 * runs do this in one call, while a program left running keeps its process id, wait status and
 * capture folder in an object until the test waits for it or drops it. Runs as another user go
 * through the same steps but start a copy of the binary made once per process.
 */
#include "run_velmor.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velmor_test {
namespace {

std::string make_temp_dir(const char* tag, const fs::path& parent = fs::temp_directory_path()) {
    // mkdtemp overwrites the six X's in place, so the pattern is a writable string and doubles as
    // the result: tag "test" gives a name such as velmor-test-a1B2c3.
    std::string pattern = (parent / (std::string("velmor-") + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A file that cannot be opened reads as "", with no error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts program in dir with its streams captured in files under capture; when uid is not -1 the
// child takes that user and group first. Returns the child's id.
pid_t spawn(const TempDir& dir, const std::string& program, const std::vector<std::string>& argv,
            const std::string& capture, uid_t uid, gid_t gid) {
    const std::string out_path = capture + "/stdout";
    const std::string err_path = capture + "/stderr";
    std::vector<char*> args;
    // These pointers borrow the strings of argv, and exec needs the closing null pointer. The cast
    // is there because execv takes char* const[].
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // The files are opened while the child still has its first user and working directory:
        // mkdtemp makes the capture folder with mode 0700, so another user could not create files
        // in it, while descriptors already open keep working after the switch.
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
        // The order matters: once setuid has given up root, setgroups and setgid would be refused.
        // Any failure ends the child, so the program never starts with more rights than asked for.
        if (uid != static_cast<uid_t>(-1) &&
            (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
            _exit(125);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The chdir has already happened, so a relative program path with a "/" counts from dir.
        if (program.find('/') != std::string::npos) {
            execv(program.c_str(), args.data());
        } else {
            execvp(program.c_str(), args.data());
        }
        // Reached only when exec fails, which a test then sees as status 127. _exit skips the
        // static destructors and stdio buffers inherited from the test process.
        _exit(127);
    }
    return child;
}

// The result of a reaped child whose streams were captured under capture, which is removed.
RunResult collect(int wait_status, const std::string& capture) {
    RunResult result;
    if (WIFEXITED(wait_status)) {
        result.status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        // SIGKILL (9) gives status 137; signaled tells this apart from a program that itself exits
        // with 137.
        result.signaled = true;
        result.status = 128 + WTERMSIG(wait_status);
    }
    result.out = slurp(capture + "/stdout");
    result.err = slurp(capture + "/stderr");
    std::error_code ignored;
    fs::remove_all(capture, ignored);
    return result;
}

std::vector<std::string> velmor_argv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"velmor"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Always /tmp, not TMPDIR: a TMPDIR of the user running the tests may be private.
constexpr char kSharedCopyPattern[] = "/tmp/velmor-binary-XXXXXX";
constexpr mode_t kOpenToAll = 0755;  // others may enter and execute, not write

// A copy of the binary under test that every user may run, for the life of the process.
class SharedCopy {
  public:
    // Failures are stored in m_error instead of thrown, so path() can report the same reason on
    // every call.
    SharedCopy() : m_owner(getpid()) {
        std::string folder = kSharedCopyPattern;
        if (mkdtemp(folder.data()) == nullptr) {
            m_error = "cannot make a folder under /tmp: " + std::string(std::strerror(errno));
            return;
        }
        // Set before the copy is attempted, so the destructor also removes the folder when copying
        // fails.
        m_folder = folder;
        const std::string copy = m_folder + "/velmor";
        std::error_code error;
        fs::copy_file(velmor_binary(), copy, error);
        // mkdtemp leaves the folder at mode 0700 and the copy takes the mode of its source, so
        // both are opened explicitly.
        if (error || chmod(m_folder.c_str(), kOpenToAll) != 0 ||
            chmod(copy.c_str(), kOpenToAll) != 0) {
            m_error = "cannot copy " + std::string(velmor_binary()) + " to " + m_folder +
                      (error ? ": " + error.message() : "");
            return;
        }
        // Set last: a non-empty m_path means that the copy is complete and open to others.
        m_path = copy;
    }
    ~SharedCopy() {
        // A forked child that ends through exit() (a death test) leaves the copy to its parent.
        if (m_folder.empty() || getpid() != m_owner) return;
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    SharedCopy(const SharedCopy&) = delete;
    SharedCopy& operator=(const SharedCopy&) = delete;

    // The copy; throws when it could not be made.
    const std::string& path() const {
        if (m_path.empty()) throw std::runtime_error(m_error);
        return m_path;
    }

  private:
    pid_t m_owner;
    std::string m_folder;
    std::string m_path;
    std::string m_error;
};

const SharedCopy& shared_copy() {
    // Built on the first call and kept until the process ends. A failed copy is kept too, so it is
    // not tried again.
    static const SharedCopy copy;
    return copy;
}

}  // namespace

TempDir::TempDir() : m_path(make_temp_dir("test")) {}

TempDir::TempDir(const std::string& parent) : m_path(make_temp_dir("test", parent)) {}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only files or folders behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator enters a folder only when it is incremented, so a folder without
        // permissions is opened up before the walk tries to list it.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_path, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    fs::path target = file(name);
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + target.string());
}

// A missing file reads as "", just like an empty one; exists() tells them apart.
std::string TempDir::read(const std::string& name) const { return slurp(file(name)); }

bool TempDir::exists(const std::string& name) const { return fs::exists(file(name)); }

void TempDir::remove(const std::string& name) const { fs::remove(file(name)); }

std::vector<std::string> TempDir::files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting makes the list comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

const char* velmor_binary() {
    // The environment wins over the path compiled in, and is read at each call; the shared copy
    // keeps whichever binary was named when it was made.
    const char* overridden = std::getenv("VELMOR_TEST_BINARY");
    return overridden != nullptr ? overridden : VELMOR_BINARY;
}

namespace {

// Runs program to its end with its streams captured; uid as for spawn.
RunResult run_to_end(const TempDir& dir, const std::string& program,
                     const std::vector<std::string>& argv, uid_t uid, gid_t gid) {
    // Captured streams go to a separate folder so that they never show among the run's files.
    const std::string capture = make_temp_dir("capture");
    const pid_t child = spawn(dir, program, argv, capture, uid, gid);
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
    }
    return collect(wait_status, capture);
}

}  // namespace

RunResult run_program_as(const TempDir& dir, const std::string& program,
                         const std::vector<std::string>& argv) {
    // A uid of -1 keeps the current user, and the group 0 is then ignored.
    return run_to_end(dir, program, argv, static_cast<uid_t>(-1), 0);
}

RunResult run_program(const TempDir& dir, const std::vector<std::string>& argv) {
    // An empty argv throws std::out_of_range here, before anything is forked.
    return run_program_as(dir, argv.at(0), argv);
}

RunResult run_velmor(const TempDir& dir, const std::vector<std::string>& args) {
    return run_program_as(dir, velmor_binary(), velmor_argv(args));
}

RunResult run_velmor_as_user(const TempDir& dir, uid_t uid, gid_t gid,
                             const std::vector<std::string>& args) {
    return run_to_end(dir, shared_copy().path(), velmor_argv(args), uid, gid);
}

RunningProgram::RunningProgram(const TempDir& dir, const std::string& program,
                               const std::vector<std::string>& argv)
    : m_capture(make_temp_dir("capture")) {
    m_pid = spawn(dir, program, argv, m_capture, static_cast<uid_t>(-1), 0);
}

RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : m_pid(other.m_pid),
      m_reaped(other.m_reaped),
      m_waitStatus(other.m_waitStatus),
      m_capture(std::move(other.m_capture)) {
    // The emptied source must neither kill the program nor delete the folder that now belong to
    // the new object.
    other.m_pid = -1;
    other.m_capture.clear();
}

RunningProgram::~RunningProgram() {
    // Until it is reaped, an ended child keeps its process id, so the signal cannot hit a
    // stranger; after reaping the number may be reused, hence the check of m_reaped.
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        while (waitpid(m_pid, &m_waitStatus, 0) < 0 && errno == EINTR) {
        }
    }
    if (!m_capture.empty()) {
        std::error_code ignored;
        fs::remove_all(m_capture, ignored);
    }
}

bool RunningProgram::running() {
    if (m_reaped) return false;
    // With WNOHANG, waitpid returns 0 while the program runs. When it returns the id, the status
    // stays in m_waitStatus for a later wait().
    m_reaped = waitpid(m_pid, &m_waitStatus, WNOHANG) == m_pid;
    return !m_reaped;
}

void RunningProgram::kill(int signal) {
    if (running()) ::kill(m_pid, signal);
}

RunResult RunningProgram::wait() {
    // Skipped when running() or kill() has already reaped the program; the status stored then is
    // used.
    while (!m_reaped) {
        const pid_t got = waitpid(m_pid, &m_waitStatus, 0);
        if (got == m_pid) m_reaped = true;
        if (got < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    RunResult result = collect(m_waitStatus, m_capture);
    // collect has removed the folder, so the destructor has nothing left to delete.
    m_capture.clear();
    return result;
}

RunningProgram start_velmor(const TempDir& dir, const std::vector<std::string>& args) {
    return RunningProgram(dir, velmor_binary(), velmor_argv(args));
}

RunningProgram start_program(const TempDir& dir, const std::vector<std::string>& argv) {
    return RunningProgram(dir, argv.at(0), argv);
}

std::string ComparableContent(const std::string& name, const std::string& content) {
    const std::string suffix = ".cln.from";
    // The length is checked first because the subtraction below would wrap around for a shorter
    // name.
    if (name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return content;
    std::string shown;
    std::size_t start = 0;
    // "fasta 81 1700\npath /a" becomes "fasta ...\npath /a\n": the first line ends at 13, so the
    // next starts at 14 and runs to the end of the content. Each line gets a newline, so a missing
    // last one makes no difference.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        const std::string line = content.substr(start, end - start);
        // Without a space, find gives npos and the whole line is the word.
        const std::string word = line.substr(0, line.find(' '));
        shown += (word == "fasta" || word == "clean") ? word + " ...\n" : line + "\n";
        start = end + 1;
    }
    return shown;
}

}  // namespace velmor_test
