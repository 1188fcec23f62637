// Which file a name stood for and in what state: enough to tell that a file read earlier is still
// the same file with the same bytes, or has been replaced or changed since.
#ifndef VELMOR_ATOMIC_FILE_FILE_STAMP_HPP
#define VELMOR_ATOMIC_FILE_FILE_STAMP_HPP

#include <sys/stat.h>

#include <cstdint>

namespace velmor {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds &&
               changedSeconds == other.changedSeconds &&
               changedNanoseconds == other.changedNanoseconds;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
    // Same file with the same bytes, whatever happened to its links: a concurrent run renaming a
    // new copy over this name changes the old file's change time, not its contents.
    bool SameContentAs(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

// The stamp of what fstat or stat reported.
FileStamp StampOf(const struct stat& status);

}  // namespace velmor

#endif
