/*
 * Splits names at the last slash and opens folders as descriptors.
 */
#include "atomic_file/path_parts.hpp"

#include <fcntl.h>

#include <cerrno>

namespace velmor {

PathParts SplitPath(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return {".", name};
    // "/a" gives "/" and "a"; "x/y/" gives "x/y" and "".
    return {slash == 0 ? "/" : name.substr(0, slash), name.substr(slash + 1)};
}

int OpenFolder(const std::string& folder, bool* syncable) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    *syncable = fd >= 0;
    // O_PATH needs no read permission, but fsync rejects such a descriptor, so syncable stays
    // false.
    if (fd < 0 && errno == EACCES) fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

}  // namespace velmor
