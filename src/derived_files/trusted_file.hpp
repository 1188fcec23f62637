// When a derived file found on disk may be trusted, and how derived files are made: the one rule
// for every clean file, record and suffix array file.
//
// A derived file is reused as it is, so one that someone else could have put there or could change
// is not: it is trusted only when it is a regular file (never a link at its name), owned by the
// user running, by root or by the owner of the input it derives from, with one link, and writable
// by no one else. A derived file is never more readable than its input.
#ifndef VELMOR_DERIVED_FILES_TRUSTED_FILE_HPP
#define VELMOR_DERIVED_FILES_TRUSTED_FILE_HPP

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

// Why a derived file with status may not be trusted ("a link", "another user's", ...); empty when
// it may. owner: the owner of its input.
std::string DistrustOf(const struct stat& status, uid_t owner);

// Opens name for reading (and with forUpdate for writing too, without truncating or creating),
// never through a link at name itself and without blocking on a pipe; -1 with errno as open
// leaves it.
int OpenDerived(const std::string& name, bool forUpdate);

// The whole content of the trusted file at name, when it holds at most limit bytes.
bool ReadTrustedFile(const std::string& name, uid_t owner, std::size_t limit, std::string& text);

// The mode of a file derived from an input of mode inputMode: readable by whom the input is (and
// its owner), writable by its owner only, within the umask.
mode_t DerivedMode(mode_t inputMode);

#endif
