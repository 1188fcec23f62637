#include "name_swapper.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace velmor_test {
namespace {

constexpr double kLongestSwap = 600;   // seconds: only a hung test lets a swapper run so long
constexpr int kLooksAtMost = 1000000;  // looks at a swapped name before it counts as still

}  // namespace

long ExchangeNamesFor(const std::string& first, const std::string& second, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long count = 0;
    while (std::chrono::steady_clock::now() < end) {
        // The clock is read once per batch: the exchange itself is the point.
        for (int k = 0; k < 256; ++k, ++count) {
            if (renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) != 0)
                return count == 0 ? -1 : count;
        }
    }
    return count;
}

NameSwapper::NameSwapper(const std::string& first, const std::string& second, uid_t uid,
                         gid_t gid) {
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    // After the change of user, which clears it; then the parent may have gone already.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(3);
    _exit(ExchangeNamesFor(first, second, kLongestSwap) < 0 ? 4 : 0);
}

NameSwapper::~NameSwapper() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool NameSwapper::Swapping(const std::string& name) const {
    bool sawLink = false;
    bool sawOther = false;
    for (int k = 0; k < kLooksAtMost && !(sawLink && sawOther); ++k) {
        struct stat status {};
        if (lstat(name.c_str(), &status) != 0) continue;
        (S_ISLNK(status.st_mode) ? sawLink : sawOther) = true;
    }
    return sawLink && sawOther;
}

}  // namespace velmor_test
