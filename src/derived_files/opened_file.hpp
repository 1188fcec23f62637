// An input file opened once for reading, whose size and stamp come from that very open file
// (fstat), so that what is read and what is recorded about it belong to the same file even when
// the name is given to another file meanwhile.
#ifndef VELMOR_DERIVED_FILES_OPENED_FILE_HPP
#define VELMOR_DERIVED_FILES_OPENED_FILE_HPP

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "atomic_file/file_stamp.hpp"

class COpenedFile {
  public:
    // Opens name for reading, and with forUpdate for writing too (without truncating or
    // creating it); a name holding a NUL byte opens nothing (the system would cut it short and
    // open another file), and a pipe does not block the open.
    explicit COpenedFile(const std::string& name, bool forUpdate = false);
    // Takes over fd (-1 for none), an open file of the caller's.
    explicit COpenedFile(int fd);
    ~COpenedFile();
    COpenedFile(const COpenedFile&) = delete;
    COpenedFile& operator=(const COpenedFile&) = delete;

    // True when the name opened and leads to a regular file.
    bool IsRegularFile() const { return m_fd >= 0 && S_ISREG(m_status.st_mode); }
    std::uint64_t Size() const { return static_cast<std::uint64_t>(m_status.st_size); }
    velmor::FileStamp Stamp() const { return velmor::StampOf(m_status); }
    int Descriptor() const { return m_fd; }
    // What fstat reported of the open file (all zero when nothing opened).
    const struct stat& Status() const { return m_status; }

    // Reads the whole file, Size() bytes, from its start into bytes; false when it could not be
    // read whole, or changed while it was read (its stamp is then that of the new state).
    bool ReadAll(unsigned char* bytes);
    // Takes the size and stamp again, from the open file.
    bool Refresh();

  private:
    int m_fd = -1;
    struct stat m_status {};
};

#endif
