#include "atomic_file/atomic_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "atomic_file/path_parts.hpp"
#include "atomic_file/temporary_name.hpp"
#include "atomic_file/temporary_registry.hpp"

namespace velmor {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// Names tried before giving up; a clash is already rare at the first.
constexpr int kAttempts = 100;
constexpr mode_t kUsualMode = 0666;
constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;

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
    SignalsHeld() { pthread_sigmask(SIG_BLOCK, &CleanupSignals(), &m_previous); }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t m_previous;
};

}  // namespace

AtomicFile::AtomicFile(std::string finalName) : m_finalName(std::move(finalName)) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open() { return OpenWith(kUsualMode, false); }

bool AtomicFile::Open(mode_t mode) { return OpenWith(mode, true); }

bool AtomicFile::OpenMasked(mode_t mode) { return OpenWith(mode, false); }

bool AtomicFile::OpenWith(mode_t mode, bool exact) {
    Abandon();
    m_error = 0;
    if (!OpenFinalFolder()) return false;
    m_error = FinalNameRefusal();
    if (m_error != 0 || !CreateTemporary(mode & 07777, exact)) {
        Abandon();
        return false;
    }
    m_buffer.reserve(kBufferSize);
    return true;
}

bool AtomicFile::OpenFinalFolder() {
    if (m_finalName.empty() || m_finalName.find('\0') != std::string::npos) {
        m_error = ENOENT;
        return false;
    }
    const PathParts parts = SplitPath(m_finalName);
    m_baseName = parts.base;
    if (m_baseName.empty()) {
        // "folder/": a name for the folder itself, never for a file in it.
        struct stat status {};
        m_error = stat(m_finalName.c_str(), &status) != 0 ? errno
                  : S_ISDIR(status.st_mode)               ? EISDIR
                                                          : ENOTDIR;
        return false;
    }
    m_folder.Reset(OpenFolder(parts.folder, &m_folderSyncable));
    if (!m_folder.Valid()) m_error = errno;
    return m_folder.Valid();
}

// Zero when a file may be put under the final name by a rename, else the errno of the reason.
int AtomicFile::FinalNameRefusal() const {
    struct stat status {};
    if (fstatat(m_folder.Get(), m_baseName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if (S_ISLNK(status.st_mode)) {
        // A link into nothing would make the writer create its target; one that leads to a file
        // is replaced, the file left alone.
        struct stat target {};
        if (fstatat(m_folder.Get(), m_baseName.c_str(), &target, 0) != 0) return errno;
    }
    return 0;
}

bool AtomicFile::CreateTemporary(mode_t mode, bool exact) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = TemporaryNameIn(m_folder.Get(), m_baseName);
        // Claimed first: between BeginCreating and EndCreating a handler on another thread may
        // be waiting, and an allocation there could wait for a lock that its thread holds.
        TemporarySlot* slot = ClaimTemporarySlot();
        SignalsHeld held;
        if (!BeginCreating()) {
            ReleaseTemporary(slot);
            m_error = EINTR;
            return false;
        }
        const int fd = openat(m_folder.Get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            m_error = errno;
            EndCreating();
            ReleaseTemporary(slot);
            if (m_error == EEXIST) continue;
            return false;
        }
        m_fd.Reset(fd);
        m_temporary = std::move(name);
        m_slot = PublishTemporary(slot, m_folder.Get(), m_temporary);
        EndCreating();
        if (EndingBySignal()) {
            // The handler's sweep may have missed this one; the process is ending anyway.
            m_error = EINTR;
            return false;
        }
        // The umask may have taken bits that the file it replaces had.
        if (exact) fchmod(m_fd.Get(), mode);
        m_error = 0;
        return true;
    }
    return false;
}

bool AtomicFile::Flush() {
    if (m_buffer.empty() || m_error != 0) return m_error == 0;
    if (!WriteAll(m_fd.Get(), m_buffer.data(), m_buffer.size())) m_error = errno;
    m_buffer.clear();
    return m_error == 0;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (!m_fd.Valid() || m_error != 0) return false;
    m_isSynced = false;
    const char* bytes = static_cast<const char*>(data);
    if (m_buffer.size() + size > kBufferSize) {
        if (!Flush()) return false;
        if (size >= kBufferSize) {
            if (!WriteAll(m_fd.Get(), bytes, size)) m_error = errno;
            return m_error == 0;
        }
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
}

bool AtomicFile::Sync() {
    if (!m_fd.Valid()) {
        if (m_error == 0) m_error = EBADF;
        return false;
    }
    if (m_isSynced) return true;
    struct stat status {};
    if (!Flush()) return false;
    if (fsync(m_fd.Get()) != 0 || fstat(m_fd.Get(), &status) != 0) {
        m_error = errno;
        return false;
    }
    m_synced = StampOf(status);
    m_isSynced = true;
    return true;
}

bool AtomicFile::Commit() {
    bool ok = Sync();
    if (ok &&
        renameat(m_folder.Get(), m_temporary.c_str(), m_folder.Get(), m_baseName.c_str()) != 0) {
        m_error = errno;
        ok = false;
    }
    if (!ok) {
        Abandon();
        return false;
    }
    m_temporary.clear();
    // Without it a crash could bring back the old name: the bytes are on the disk, the rename
    // not yet. A file system that cannot sync a folder (EINVAL) keeps its renames anyway.
    if (m_folderSyncable && fsync(m_folder.Get()) != 0 && errno != EINVAL && errno != EROFS) {
        m_error = errno;
        ok = false;
    }
    // Taken from the file itself after the rename (which may change its change time), so the
    // stamp is that of this very file whatever has happened to the name since.
    struct stat status {};
    if (ok && fstat(m_fd.Get(), &status) != 0) {
        m_error = errno;
        ok = false;
    }
    if (ok) ok = CheckCommittedName(status);
    if (ok) m_committed = StampOf(status);
    Close();
    return ok;
}

// In a folder that others may write, someone may have moved another file under the name at once
// after the rename; whoever then reads it must not take it for this run's file.
bool AtomicFile::CheckCommittedName(const struct stat& written) {
    struct stat folder {};
    if (fstat(m_folder.Get(), &folder) != 0) {
        m_error = errno;
        return false;
    }
    if ((folder.st_mode & kOthersMayWrite) == 0) return true;
    struct stat named {};
    if (fstatat(m_folder.Get(), m_baseName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != written.st_dev || named.st_ino != written.st_ino) {
        m_error = ECANCELED;
        return false;
    }
    return true;
}

void AtomicFile::Abandon() {
    if (!m_temporary.empty() && m_folder.Valid()) unlinkat(m_folder.Get(), m_temporary.c_str(), 0);
    m_temporary.clear();
    Close();
    m_buffer.clear();
    m_isSynced = false;
}

void AtomicFile::Close() {
    // Released before the descriptors close, so the handler never meets a slot whose folder is
    // gone.
    ReleaseTemporary(m_slot);
    m_slot = nullptr;
    m_fd.Reset();
    m_folder.Reset();
}

}  // namespace velmor
