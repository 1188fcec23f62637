// Modification times to the nanosecond, where the file system keeps them.
#include "engine/file_age.hpp"

#include <sys/stat.h>

bool IsOlderThanSource(const std::string& derived, const std::string& source) {
    struct stat derivedStatus {};
    struct stat sourceStatus {};
    if (stat(derived.c_str(), &derivedStatus) != 0 || stat(source.c_str(), &sourceStatus) != 0)
        return false;
    const timespec& made = derivedStatus.st_mtim;
    const timespec& changed = sourceStatus.st_mtim;
    return made.tv_sec < changed.tv_sec ||
           (made.tv_sec == changed.tv_sec && made.tv_nsec < changed.tv_nsec);
}
