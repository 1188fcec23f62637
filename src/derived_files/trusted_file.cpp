/*
 * Opens a derived file, judges it by its stat data and reads it whole, and works out the mode for
 * new ones. ReadTrustedFile ties the steps together: OpenDerived gives a descriptor, DistrustOf
 * judges that descriptor's status, and only then are bytes read. DerivedMode rests on the umask,
 * cached during static initialization.
 */
#include "derived_files/trusted_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr uid_t kRoot = 0;

// The process's umask, read once (reading it means setting it, which no other thread may race).
mode_t ProcessUmask() {
    static const mode_t mask = [] {
        const mode_t was = umask(022);
        umask(was);
        return was;
    }();
    return mask;
}

// Taken at start-up, before any thread runs.
const mode_t kUmaskAtStart = ProcessUmask();

}  // namespace

std::string DistrustOf(const struct stat& status, uid_t owner) {
    if (S_ISLNK(status.st_mode)) return "a link";
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    if (status.st_uid != geteuid() && status.st_uid != kRoot && status.st_uid != owner)
        return "another user's";
    if (status.st_nlink != 1) return "a file with other links";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by others";
    return std::string();
}

int OpenDerived(const std::string& name, bool forUpdate) {
    // c_str() would end at an embedded NUL, so open would see a shorter, different name.
    if (name.find('\0') != std::string::npos) {
        errno = ENOENT;
        return -1;
    }
    return open(name.c_str(),
                (forUpdate ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

bool ReadTrustedFile(const std::string& name, uid_t owner, std::size_t limit, std::string& text) {
    const int fd = OpenDerived(name, false);
    if (fd < 0) return false;
    struct stat status {};
    // fstat asks about the open descriptor, so the file judged is the one read; the limit is
    // tested before text grows.
    bool ok = fstat(fd, &status) == 0 && DistrustOf(status, owner).empty() &&
              static_cast<std::size_t>(status.st_size) <= limit;
    if (ok) {
        text.resize(static_cast<std::size_t>(status.st_size));
        std::size_t at = 0;
        while (ok && at < text.size()) {
            const ssize_t got = read(fd, &text[at], text.size() - at);
            if (got < 0 && errno == EINTR) continue;
            // Zero bytes before the expected size means the file shrank, which counts as a
            // failure.
            ok = got > 0;
            if (ok) at += static_cast<std::size_t>(got);
        }
    }
    close(fd);
    return ok;
}

mode_t DerivedMode(mode_t inputMode) {
    (void)kUmaskAtStart;
    // Input 0640 under umask 022: 0644 & 0640 gives 0640. No write bit for group or others gets
    // through.
    return (0666 & ~ProcessUmask()) & (0600 | (inputMode & 0044));
}
