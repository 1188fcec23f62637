#include "atomic_file/user_output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace velmor {
namespace {

// Links followed before the name counts as a loop, as the system counts them.
constexpr int kMostLinks = 40;

bool OwnedByUsOrRoot(const struct stat& status) {
    return status.st_uid == geteuid() || status.st_uid == 0;
}

// The name a symlink at link leads to.
bool LinkTarget(const std::string& link, std::string& target) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), &text[0], text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size()) return false;
    text.resize(static_cast<std::size_t>(length));
    if (text.empty() || text[0] == '/') {
        target = text;
    } else {
        const std::size_t slash = link.rfind('/');
        target = (slash == std::string::npos ? "" : link.substr(0, slash + 1)) + text;
    }
    return true;
}

}  // namespace

UserOutputFile::UserOutputFile(std::string name) : m_name(std::move(name)) {}

UserOutputFile::~UserOutputFile() {
    if (m_fd >= 0) close(m_fd);
}

bool UserOutputFile::OpenInPlace() {
    m_fd = open(m_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0;
}

bool UserOutputFile::Open() {
    if (m_name.find('\0') != std::string::npos) return false;
    std::string path = m_name;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) return OpenInPlace();
            m_atomic = std::make_unique<AtomicFile>(path);
            if (m_atomic->Open()) return true;
            m_atomic.reset();
            return OpenInPlace();
        }
        if (S_ISLNK(status.st_mode)) {
            // Such a link stands for an open file, not for a name a file could be put under.
            if (path.compare(0, 6, "/proc/") == 0) return OpenInPlace();
            if (!OwnedByUsOrRoot(status)) return false;
            if (!LinkTarget(path, path)) return OpenInPlace();
            continue;
        }
        if (!S_ISREG(status.st_mode) || status.st_nlink > 1 || status.st_uid != geteuid() ||
            access(path.c_str(), W_OK) != 0) {
            return OpenInPlace();
        }
        m_atomic = std::make_unique<AtomicFile>(path);
        if (m_atomic->Open(status.st_mode & 07777)) return true;
        m_atomic.reset();
        return OpenInPlace();
    }
    return false;
}

bool UserOutputFile::Write(const std::string& text) {
    if (m_failed) return false;
    if (m_atomic) {
        m_failed = !m_atomic->Write(text);
        return !m_failed;
    }
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0 && !m_failed) {
        const ssize_t done = write(m_fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) {
            m_failed = true;
        } else {
            data += done;
            size -= static_cast<std::size_t>(done);
        }
    }
    return !m_failed;
}

bool UserOutputFile::Commit() {
    if (m_atomic) {
        if (!m_failed) return m_atomic->Commit();
        m_atomic->Abandon();
        return false;
    }
    if (m_fd < 0) return false;
    const bool closed = close(m_fd) == 0;
    m_fd = -1;
    if (m_failed || !closed) {
        // A short result must not pass for one; a device, a pipe or a link is left as it is.
        struct stat status {};
        if (lstat(m_name.c_str(), &status) == 0 && S_ISREG(status.st_mode)) unlink(m_name.c_str());
        return false;
    }
    return true;
}

}  // namespace velmor
