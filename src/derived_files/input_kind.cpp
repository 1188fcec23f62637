/*
 * One stat call decides the kind; a name holding a NUL byte counts as missing, since stat would
 * see only the part before it.
 */
#include "derived_files/input_kind.hpp"

#include <sys/stat.h>

InputKind KindOfInput(const std::string& name) {
    struct stat status {};
    if (name.find('\0') != std::string::npos || stat(name.c_str(), &status) != 0)
        return InputKind::missing;
    if (S_ISREG(status.st_mode)) return InputKind::regular;
    if (S_ISDIR(status.st_mode)) return InputKind::folder;
    return InputKind::other;
}
