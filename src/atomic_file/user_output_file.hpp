// A file the user named for a result (a matrix, replicate or tile file): written through
// AtomicFile whenever that can be done without changing what the name stands for, so a killed or
// failed run leaves the previous file whole; otherwise written in place or directly.
//
// - A regular file of the running user with one link, or no file yet: temporary and rename; the
//   new file keeps the old one's permissions.
// - A symlink owned by the running user or by root is followed, and its target is treated the
//   same way; a symlink owned by anyone else may have been planted in a shared folder and is
//   refused, like a name that cannot be opened.
// - A regular file of the running user with more hard links, or not writable, or in a folder
//   that takes no temporary: written in place, through a descriptor opened without following a
//   link and checked to be that user's regular file, truncated only once its file system is
//   known to hold the whole new content (else refused, the old content whole).
// - A regular file of another user: refused, even for root (a name in a shared folder may be
//   swapped for another file between any check and the open).
// - A name for an open descriptor of this process (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or
//   a link to one): written through that descriptor, never opened again, so a standard output
//   appended to a file is appended to, not truncated.
// - Devices and pipes (/dev/null, a FIFO): written directly.
#ifndef VELMOR_ATOMIC_FILE_USER_OUTPUT_FILE_HPP
#define VELMOR_ATOMIC_FILE_USER_OUTPUT_FILE_HPP

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "atomic_file/atomic_file.hpp"
#include "atomic_file/unique_fd.hpp"

namespace velmor {

class UserOutputFile {
  public:
    // A new file gets newFileMode less the umask.
    explicit UserOutputFile(std::string name, mode_t newFileMode = 0666);
    UserOutputFile(const UserOutputFile&) = delete;
    UserOutputFile& operator=(const UserOutputFile&) = delete;

    // Opens the name for bytes bytes, the size of the whole content that the writes will give
    // (a file written in place needs that much room before its old content is dropped). False
    // when the name cannot be opened for writing, is a link or file refused as above, or is a
    // file to be written in place whose file system lacks the room.
    bool Open(std::uint64_t bytes);
    // False from the first failed write on.
    bool Write(const std::string& text);
    // Completes the file. False when a write, the sync or the close failed: a replaced file is
    // then as it was, and a regular file written in place is emptied and its name removed rather
    // than left short.
    bool Commit();

  private:
    bool OpenNew(const std::string& path);
    bool OpenInPlace(const std::string& path, std::uint64_t bytes);
    bool OpenDirectly(const std::string& path, bool followLink, std::uint64_t bytes);
    bool TakeDescriptor(int fd);
    bool PrepareInPlace(const struct stat& status, std::uint64_t bytes);

    std::string m_name;
    std::unique_ptr<AtomicFile> m_atomic;  // when written through a temporary
    UniqueFd m_fd;                         // when written in place or directly
    bool m_inPlace = false;                // m_fd is a regular file of the user's
    UniqueFd m_folder;                     // its folder, when known, to remove it on a failure
    std::string m_baseName;                // its name there
    mode_t m_newFileMode;
    bool m_failed = false;
};

}  // namespace velmor

#endif
