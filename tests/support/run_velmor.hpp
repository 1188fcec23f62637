// End-to-end test support: runs the real velmor binary in a fresh scratch directory and captures
// its standard output, standard error and exit status, so tests can compare them byte for byte.
#ifndef VELMOR_TESTS_RUN_VELMOR_HPP
#define VELMOR_TESTS_RUN_VELMOR_HPP

#include <sys/types.h>

#include <string>
#include <vector>

namespace velmor_test {

struct RunResult {
    std::string out;  // everything written to standard output
    std::string err;  // everything written to standard error
    int status = -1;  // exit status, or 128 + signal number when killed by a signal
    bool signaled = false;
};

// A scratch directory, removed with everything in it when the object goes away.
class TempDir {
  public:
    TempDir();
    // A scratch directory inside parent instead of the system's temporary folder.
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // Writes (creating parent folders) or reads a file relative to the directory.
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    void remove(const std::string& name) const;
    // Names of the regular files directly in the directory, sorted.
    std::vector<std::string> files() const;

  private:
    std::string m_path;
};

// The content of a file a run left, as two runs of the same work compare: the origin record of a
// clean file (NAME.cln.from) names the files' inodes and times, which differ from run to run,
// so it shows as its layout and the path it records only.
std::string ComparableContent(const std::string& name, const std::string& content);

// Path of the velmor binary under test.
const char* velmor_binary();

// Runs velmor with the given arguments (argv[0] is "velmor") in dir as working directory,
// standard input from /dev/null.
RunResult run_velmor(const TempDir& dir, const std::vector<std::string>& args);

// Runs any program (argv[0] is looked up on PATH unless it holds a "/") in dir.
RunResult run_program(const TempDir& dir, const std::vector<std::string>& argv);

// Same as run_program, but with an explicit argv[0] that may differ from the program run.
RunResult run_program_as(const TempDir& dir, const std::string& program,
                         const std::vector<std::string>& argv);

// Runs velmor like run_velmor, but as the given user and group (the child drops to them before
// it starts the program), so that permission bits stop it even when the tests run as root.
// Since that user may not reach the build tree (a clone in a private folder), the run uses a
// copy of the binary in a folder under /tmp that anyone may enter, made at the first such run
// and removed when the process ends; throws std::runtime_error when the copy cannot be made.
// The user must reach dir too: NobodySandbox (run_as_nobody.hpp) gives such folders.
RunResult run_velmor_as_user(const TempDir& dir, uid_t uid, gid_t gid,
                             const std::vector<std::string>& args);

// A program started without waiting for it, so that a test can stop it at any moment or run
// several at once. A program still running when the object goes away is killed and reaped.
class RunningProgram {
  public:
    RunningProgram(const TempDir& dir, const std::string& program,
                   const std::vector<std::string>& argv);
    RunningProgram(RunningProgram&& other) noexcept;
    RunningProgram& operator=(RunningProgram&&) = delete;
    ~RunningProgram();

    pid_t pid() const { return m_pid; }
    // True until the program has ended (it is reaped on the first call that finds it ended).
    bool running();
    // Sends signal to the program if it is still running.
    void kill(int signal);
    // Waits for the end and returns what the program wrote and its status; call once.
    RunResult wait();

  private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_waitStatus = 0;
    std::string m_capture;  // folder holding the captured streams
};

// Starts velmor (argv[0] "velmor") in dir, as run_velmor does, without waiting.
RunningProgram start_velmor(const TempDir& dir, const std::vector<std::string>& args);
// Starts any program (looked up on PATH unless it holds a "/") in dir without waiting.
RunningProgram start_program(const TempDir& dir, const std::vector<std::string>& argv);

}  // namespace velmor_test

#endif
