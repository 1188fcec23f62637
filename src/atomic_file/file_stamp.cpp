/*
 * Copies identity, size and times from a stat result into fixed-width fields that can be compared
 * exactly.
 */
#include "atomic_file/file_stamp.hpp"

namespace velmor {

FileStamp StampOf(const struct stat& status) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.inode = static_cast<std::uint64_t>(status.st_ino);
    stamp.size = static_cast<std::int64_t>(status.st_size);
    // Nanoseconds are kept too, since two writes within one second may differ only there.
    stamp.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    stamp.changedSeconds = static_cast<std::int64_t>(status.st_ctim.tv_sec);
    stamp.changedNanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec);
    return stamp;
}

}  // namespace velmor
