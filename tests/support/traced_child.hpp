// A child process traced through its system calls, so a test can change the file system at one
// exact moment of a writer's work (right after a given call on a given name) without guessing
// at timing: the child stands still while the test acts.
#ifndef VELMOR_TESTS_TRACED_CHILD_HPP
#define VELMOR_TESTS_TRACED_CHILD_HPP

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace velmor_test {

struct TracedRun {
    std::string unavailable;  // why tracing cannot be had here, or ""
    bool acted = false;       // whether the call was met and the action taken
    int status = 0;           // the child's wait status
};

// The calls that rename a file into place, that open a file, and that look at what a name
// stands for.
inline std::set<long> RenameCalls() {
    std::set<long> calls{SYS_renameat2};
#ifdef SYS_renameat
    calls.insert(SYS_renameat);
#endif
#ifdef SYS_rename
    calls.insert(SYS_rename);
#endif
    return calls;
}
inline std::set<long> OpenCalls() {
    std::set<long> calls{SYS_openat};
#ifdef SYS_open
    calls.insert(SYS_open);
#endif
    return calls;
}
inline std::set<long> StatCalls() {
    std::set<long> calls;
#ifdef SYS_newfstatat
    calls.insert(SYS_newfstatat);
#endif
#ifdef SYS_lstat
    calls.insert(SYS_lstat);
#endif
#ifdef SYS_statx
    calls.insert(SYS_statx);
#endif
    return calls;
}

// The string at address in the stopped child, up to 4096 bytes.
inline std::string ChildString(pid_t child, unsigned long long address) {
    std::string text;
    while (text.size() < 4096) {
        errno = 0;
        const long word = ptrace(PTRACE_PEEKDATA, child, address + text.size(), nullptr);
        if (errno != 0) break;
        char bytes[sizeof word];
        std::memcpy(bytes, &word, sizeof word);
        for (char byte : bytes) {
            if (byte == '\0') return text;
            text.push_back(byte);
        }
    }
    return text;
}

// Whether a path argument of a call names name: the name itself (relative to a folder's
// descriptor) or a path ending with "/" + name.
inline bool Names(const std::string& path, const std::string& name) {
    return path == name ||
           (path.size() > name.size() &&
            path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0);
}

// Runs body in a child (its return value is the child's exit status); at the end of the first
// of the calls whose first, second or fourth argument names name (rename takes its paths
// first), runs act while the child stands
// still, then lets the child run on untraced.
inline TracedRun RunWithActionAfter(const std::set<long>& calls, const std::string& name,
                                    const std::function<int()>& body,
                                    const std::function<void()>& act) {
    TracedRun run;
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
        raise(SIGSTOP);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, child, nullptr,
               PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL) != 0) {
        run.unavailable = "this machine does not let a process trace its child";
        if (WIFSTOPPED(status)) kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return run;
    }
    bool pending = false;
    int deliver = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, deliver) != 0) break;
        deliver = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // A signal is passed on; the stop of a body that starts a program (exec) is not one.
            if ((status >> 16) == 0) deliver = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) continue;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && calls.count(info.entry.nr) == 1) {
            pending = Names(ChildString(child, info.entry.args[0]), name) ||
                      Names(ChildString(child, info.entry.args[1]), name) ||
                      Names(ChildString(child, info.entry.args[3]), name);
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && pending) {
            act();
            run.acted = true;
            ptrace(PTRACE_DETACH, child, nullptr, 0);
            waitpid(child, &status, 0);
            break;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 125)
        run.unavailable = "this machine does not let a process be traced";
    run.status = status;
    return run;
}

}  // namespace velmor_test

#endif
