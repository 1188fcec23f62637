#include "atomic_file/user_output_file.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "atomic_file/path_parts.hpp"

namespace velmor {
namespace {

// Links followed before the name counts as a loop, as the system counts them.
constexpr int kMostLinks = 40;
// st_blocks counts in these, whatever the file system's own block.
constexpr std::uint64_t kStatBlock = 512;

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

bool AllDigits(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The real path of name, or "" when it has none.
std::string RealPath(const std::string& name) {
    char* resolved = realpath(name.c_str(), nullptr);
    if (resolved == nullptr) return "";
    std::string path = resolved;
    std::free(resolved);
    return path;
}

// The descriptor of this process that path names (/proc/self/fd/N, /dev/fd/N, the same under
// /proc/PID or /proc/thread-self), or -1: its folder must resolve to this process's (or one of
// its threads') descriptor folder. The process's folder is asked of /proc itself, which may
// count processes in another namespace than getpid().
int DescriptorNamed(const std::string& path) {
    const PathParts parts = SplitPath(path);
    if (!AllDigits(parts.base)) return -1;
    const std::string folder = RealPath(parts.folder);
    const std::string process = RealPath("/proc/self");
    if (folder.empty() || process.empty() || folder.compare(0, process.size(), process) != 0)
        return -1;
    const std::string rest = folder.substr(process.size());
    const std::string task = "/task/";
    const std::string fd = "/fd";
    const bool ofThread =
        rest.compare(0, task.size(), task) == 0 && rest.size() > task.size() + fd.size() &&
        rest.compare(rest.size() - fd.size(), fd.size(), fd) == 0 &&
        AllDigits(rest.substr(task.size(), rest.size() - task.size() - fd.size()));
    if (rest != fd && !ofThread) return -1;
    return std::atoi(parts.base.c_str());
}

}  // namespace

UserOutputFile::UserOutputFile(std::string name, mode_t newFileMode)
    : m_name(std::move(name)), m_newFileMode(newFileMode) {}

bool UserOutputFile::Open(std::uint64_t bytes) {
    if (m_name.empty() || m_name.find('\0') != std::string::npos) return false;
    std::string path = m_name;
    for (int links = 0; links <= kMostLinks; ++links) {
        const int descriptor = DescriptorNamed(path);
        if (descriptor >= 0) return TakeDescriptor(descriptor);
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) return errno == ENOENT && OpenNew(path);
        if (S_ISLNK(status.st_mode)) {
            // Such a link stands for a file open in another process, not for a name a file
            // could be put under.
            if (path.compare(0, 6, "/proc/") == 0) return OpenDirectly(path, true, bytes);
            if (!OwnedByUsOrRoot(status) || !LinkTarget(path, path)) return false;
            continue;
        }
        if (S_ISDIR(status.st_mode)) return false;
        if (!S_ISREG(status.st_mode)) return OpenDirectly(path, false, bytes);
        if (status.st_uid != geteuid()) return false;
        if (status.st_nlink == 1 && access(path.c_str(), W_OK) == 0) {
            m_atomic = std::make_unique<AtomicFile>(path);
            if (m_atomic->Open(status.st_mode & 07777)) return true;
            m_atomic.reset();
        }
        return OpenInPlace(path, bytes);
    }
    return false;
}

bool UserOutputFile::OpenNew(const std::string& path) {
    m_atomic = std::make_unique<AtomicFile>(path);
    if (m_atomic->OpenMasked(m_newFileMode)) return true;
    m_atomic.reset();
    // A folder that takes no temporary may still take the file itself; only a new one, so
    // nothing that appeared there meanwhile is opened.
    const PathParts parts = SplitPath(path);
    bool syncable = false;
    m_folder.Reset(OpenFolder(parts.folder, &syncable));
    if (!m_folder.Valid()) return false;
    m_fd.Reset(openat(m_folder.Get(), parts.base.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m_newFileMode));
    m_baseName = parts.base;
    m_inPlace = m_fd.Valid();
    return m_fd.Valid();
}

bool UserOutputFile::OpenInPlace(const std::string& path, std::uint64_t bytes) {
    const PathParts parts = SplitPath(path);
    bool syncable = false;
    m_folder.Reset(OpenFolder(parts.folder, &syncable));
    if (!m_folder.Valid()) return false;
    // Not through a link, and not blocking on a FIFO put there meanwhile: what is opened must be
    // the regular file checked, or nothing.
    m_fd.Reset(
        openat(m_folder.Get(), parts.base.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!m_fd.Valid()) return false;
    fcntl(m_fd.Get(), F_SETFL, fcntl(m_fd.Get(), F_GETFL) & ~O_NONBLOCK);
    m_baseName = parts.base;
    struct stat status {};
    if (fstat(m_fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        m_fd.Reset();
        return false;
    }
    return PrepareInPlace(status, bytes);
}

bool UserOutputFile::OpenDirectly(const std::string& path, bool followLink, std::uint64_t bytes) {
    m_fd.Reset(open(path.c_str(), O_WRONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
    if (!m_fd.Valid()) return false;
    struct stat status {};
    if (fstat(m_fd.Get(), &status) != 0) {
        m_fd.Reset();
        return false;
    }
    // A regular file after all (put there since, or behind a link of /proc): the rules of a file
    // written in place.
    return !S_ISREG(status.st_mode) || PrepareInPlace(status, bytes);
}

bool UserOutputFile::TakeDescriptor(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
    m_fd.Reset(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    return m_fd.Valid();
}

// The descriptor's file is the user's regular file: emptied for the new content, but only when
// its file system holds that content once the old one is gone.
bool UserOutputFile::PrepareInPlace(const struct stat& status, std::uint64_t bytes) {
    if (status.st_uid != geteuid()) {
        m_fd.Reset();
        return false;
    }
    struct statvfs room {};
    // A file system that reports no size (f_blocks 0) cannot be judged: the writes will tell.
    if (fstatvfs(m_fd.Get(), &room) == 0 && room.f_blocks != 0) {
        const std::uint64_t unit = room.f_frsize != 0 ? room.f_frsize : room.f_bsize;
        // Root may also use the blocks kept back for it.
        const std::uint64_t free = geteuid() == 0 ? room.f_bfree : room.f_bavail;
        const std::uint64_t freed =
            static_cast<std::uint64_t>(status.st_blocks) * kStatBlock / unit;
        const std::uint64_t needed = bytes / unit + (bytes % unit != 0 ? 1 : 0);
        if (needed > free + freed) {
            m_fd.Reset();
            errno = ENOSPC;
            return false;
        }
    }
    if (ftruncate(m_fd.Get(), 0) != 0) {
        m_fd.Reset();
        return false;
    }
    m_inPlace = true;
    return true;
}

bool UserOutputFile::Write(const std::string& text) {
    if (m_failed) return false;
    if (m_atomic) {
        m_failed = !m_atomic->Write(text);
        return !m_failed;
    }
    if (!m_fd.Valid()) return false;
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0 && !m_failed) {
        const ssize_t done = write(m_fd.Get(), data, size);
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
    if (!m_fd.Valid()) return false;
    struct stat written {};
    if (m_inPlace) {
        if (!m_failed && fsync(m_fd.Get()) != 0) m_failed = true;
        // A short result must not pass for one, under this name or another link of the file.
        if (m_failed) ftruncate(m_fd.Get(), 0);
        if (fstat(m_fd.Get(), &written) != 0) written.st_ino = 0;
    }
    const bool closed = m_fd.Reset();
    if (m_failed || !closed) {
        // A device, a pipe, a descriptor of the process or a file no longer under the name is
        // left as it is.
        struct stat named {};
        if (m_inPlace && m_folder.Valid() &&
            fstatat(m_folder.Get(), m_baseName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == written.st_dev && named.st_ino == written.st_ino &&
            written.st_ino != 0) {
            unlinkat(m_folder.Get(), m_baseName.c_str(), 0);
        }
        return false;
    }
    return true;
}

}  // namespace velmor
