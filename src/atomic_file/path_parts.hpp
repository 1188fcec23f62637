// A name split into its folder and its last part, as the writers open the folder once and work
// relative to it.
#ifndef VELMOR_ATOMIC_FILE_PATH_PARTS_HPP
#define VELMOR_ATOMIC_FILE_PATH_PARTS_HPP

#include <string>

namespace velmor {

struct PathParts {
    std::string folder;  // "." for a bare name, "/" for a name right under the root
    std::string base;    // empty when the name ends with "/"
};

PathParts SplitPath(const std::string& name);

// Opens folder as a directory to work in: for reading when allowed (so it can be synced), else
// only as a path (a folder that may be written but not listed). -1 with errno set on failure.
int OpenFolder(const std::string& folder, bool* syncable);

}  // namespace velmor

#endif
