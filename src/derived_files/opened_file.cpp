/*
 * Owns one descriptor from construction to destruction, together with the fstat result taken from
 * it. Both constructors close a descriptor whose fstat fails, so m_fd is -1 unless m_status was
 * filled.
 */
#include "derived_files/opened_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

COpenedFile::COpenedFile(const std::string& name, bool forUpdate) {
    if (name.find('\0') != std::string::npos) return;
    m_fd = open(name.c_str(), (forUpdate ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (m_fd >= 0 && fstat(m_fd, &m_status) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

COpenedFile::COpenedFile(int fd) : m_fd(fd) {
    if (m_fd >= 0 && fstat(m_fd, &m_status) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

COpenedFile::~COpenedFile() {
    if (m_fd >= 0) close(m_fd);
}

bool COpenedFile::Refresh() { return m_fd >= 0 && fstat(m_fd, &m_status) == 0; }

bool COpenedFile::ReadAll(unsigned char* bytes) {
    if (m_fd < 0 || lseek(m_fd, 0, SEEK_SET) != 0) return false;
    const velmor::FileStamp before = Stamp();
    std::uint64_t left = Size();
    while (left > 0) {
        const ssize_t got = read(m_fd, bytes, left);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes means the file now ends before the size taken at the start.
        if (got <= 0) return false;
        bytes += got;
        left -= static_cast<std::uint64_t>(got);
    }
    // A file that grew still delivers the old size in full, so only a fresh stamp shows the
    // change.
    return Refresh() && Stamp().SameContentAs(before);
}
