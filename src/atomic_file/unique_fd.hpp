// A file descriptor owned by one object and closed when it goes, so every early return of the
// writers closes what they opened.
#ifndef VELMOR_ATOMIC_FILE_UNIQUE_FD_HPP
#define VELMOR_ATOMIC_FILE_UNIQUE_FD_HPP

#include <unistd.h>

#include <utility>

namespace velmor {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    // Closes the descriptor held (if any) and takes fd; returns whether that close succeeded,
    // which for a file just written is the last word on its bytes.
    bool Reset(int fd = -1) {
        const bool closed = m_fd < 0 || close(m_fd) == 0;
        m_fd = fd;
        return closed;
    }

  private:
    int m_fd = -1;
};

}  // namespace velmor

#endif
