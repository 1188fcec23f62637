// A file the user named for a result (a matrix file): written through AtomicFile whenever that can
// be done without changing what the name stands for, so a killed or failed run leaves the
// previous file whole; otherwise written in place, as a plain open for writing does.
//
// - A regular file of the running user with one link, or no file yet: temporary and rename; the
//   new file keeps the old one's permissions.
// - A symlink owned by the running user or by root is followed, and its target is replaced the
//   same way; a symlink owned by anyone else may have been planted in a shared folder and is
//   refused, like a name that cannot be opened.
// - A file with more hard links, of another owner, not writable, or in a folder that takes no
//   temporary: written in place. Devices, pipes and the open files under /proc (/dev/stdout,
//   /dev/full): written directly.
#ifndef VELMOR_ATOMIC_FILE_USER_OUTPUT_FILE_HPP
#define VELMOR_ATOMIC_FILE_USER_OUTPUT_FILE_HPP

#include <cstddef>
#include <memory>
#include <string>

#include "atomic_file/atomic_file.hpp"

namespace velmor {

class UserOutputFile {
  public:
    explicit UserOutputFile(std::string name);
    ~UserOutputFile();
    UserOutputFile(const UserOutputFile&) = delete;
    UserOutputFile& operator=(const UserOutputFile&) = delete;

    // False when the name cannot be opened for writing (or is a link refused as above).
    bool Open();
    // False from the first failed write on.
    bool Write(const std::string& text);
    // Completes the file. False when a write, the sync or the close failed: a replaced file is
    // then as it was, and a regular file written in place is removed rather than left short.
    bool Commit();

  private:
    bool OpenInPlace();

    std::string m_name;
    std::unique_ptr<AtomicFile> m_atomic;  // when written through a temporary
    int m_fd = -1;                         // when written in place
    bool m_failed = false;
};

}  // namespace velmor

#endif
