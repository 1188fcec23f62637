#include "atomic_file/atomic_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "atomic_file/temporary_name.hpp"
#include "atomic_file/temporary_registry.hpp"

namespace velmor {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// Names tried before giving up; a clash is already rare at the first.
constexpr int kAttempts = 100;
constexpr mode_t kUsualMode = 0666;

// Zero when a file may be put under finalName by a rename, else the errno of the reason.
int FinalNameRefusal(const std::string& finalName) {
    if (finalName.find('\0') != std::string::npos) return ENOENT;
    struct stat status {};
    if (lstat(finalName.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if (S_ISLNK(status.st_mode)) {
        // A link into nothing would make the writer create its target; one that leads to a file
        // is replaced, the file left alone.
        struct stat target {};
        if (stat(finalName.c_str(), &target) != 0) return errno;
    }
    return 0;
}

// Writes all of data; false with errno set on the first failure.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// Blocks the cleanup signals in this thread for its life, so a temporary is never created
// without being registered for removal.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &m_previous);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t m_previous;
};

}  // namespace

AtomicFile::AtomicFile(std::string finalName) : m_finalName(std::move(finalName)) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open() { return Open(static_cast<mode_t>(-1)); }

bool AtomicFile::Open(mode_t mode) {
    Abandon();
    m_error = FinalNameRefusal(m_finalName);
    if (m_error != 0) return false;
    m_buffer.reserve(kBufferSize);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = TemporaryName(m_finalName);
        SignalsHeld held;
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            mode == static_cast<mode_t>(-1) ? kUsualMode : mode & 07777);
        if (fd < 0) {
            m_error = errno;
            if (m_error == EEXIST) continue;
            return false;
        }
        m_fd = fd;
        m_temporary = std::move(name);
        m_slot = RegisterTemporary(m_temporary);
        // The umask may have taken bits that the file it replaces had.
        if (mode != static_cast<mode_t>(-1)) fchmod(m_fd, mode & 07777);
        m_error = 0;
        return true;
    }
    return false;
}

bool AtomicFile::Flush() {
    if (m_buffer.empty() || m_error != 0) return m_error == 0;
    if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size())) m_error = errno;
    m_buffer.clear();
    return m_error == 0;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (m_fd < 0 || m_error != 0) return false;
    const char* bytes = static_cast<const char*>(data);
    if (m_buffer.size() + size > kBufferSize) {
        if (!Flush()) return false;
        if (size >= kBufferSize) {
            if (!WriteAll(m_fd, bytes, size)) m_error = errno;
            return m_error == 0;
        }
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
}

bool AtomicFile::Commit() {
    if (m_fd < 0) {
        if (m_error == 0) m_error = EBADF;
        return false;
    }
    bool ok = Flush();
    if (ok && fsync(m_fd) != 0) {
        m_error = errno;
        ok = false;
    }
    if (ok && rename(m_temporary.c_str(), m_finalName.c_str()) != 0) {
        m_error = errno;
        ok = false;
    }
    if (!ok) {
        Abandon();
        return false;
    }
    // Taken from the file itself after the rename (which may change its change time), so the
    // stamp is that of this very file whatever has happened to the name since.
    struct stat status {};
    if (fstat(m_fd, &status) == 0) m_committed = StampOf(status);
    m_temporary.clear();
    Close();
    return true;
}

void AtomicFile::Abandon() {
    if (!m_temporary.empty()) unlink(m_temporary.c_str());
    m_temporary.clear();
    Close();
    m_buffer.clear();
}

void AtomicFile::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    ReleaseTemporary(m_slot);
    m_slot = -1;
}

}  // namespace velmor
