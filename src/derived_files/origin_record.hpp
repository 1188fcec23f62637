// What a clean file was made from, recorded beside it (its name plus ".from"), since the clean
// text's own bytes are fixed: the identity of the FASTA file as the descriptor it was cleaned from
// showed it (device, inode, size, modification time), in an index folder the FASTA file's real
// path, and the identity of the clean file written, which the record speaks for. A recorded clean
// file is reused only while its FASTA file still has that identity, so a FASTA file replaced (mv)
// or still being written while it was cleaned has its clean file made again; and in an index
// folder two inputs whose names hash alike never share derived files.
//
// The record is a small text file:
//   velmor-origin 1
//   fasta DEVICE INODE SIZE SECONDS NANOSECONDS
//   clean DEVICE INODE SIZE SECONDS NANOSECONDS
//   path REAL-PATH                                 (or "-" beside the input)
#ifndef VELMOR_DERIVED_FILES_ORIGIN_RECORD_HPP
#define VELMOR_DERIVED_FILES_ORIGIN_RECORD_HPP

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "atomic_file/atomic_file.hpp"
#include "atomic_file/file_stamp.hpp"

struct FastaOrigin {
    // Compared by SameContentAs: a record holds no change times.
    velmor::FileStamp fasta;     // the FASTA file cleaned
    velmor::FileStamp clean;     // the clean file written from it
    std::string realPath = "-";  // the FASTA file's real path, "-" when it is not recorded
};

// The origin of a FASTA file as status shows it, with realPath ("-" for none).
FastaOrigin OriginOf(const struct stat& status, const std::string& realPath);

// The record at name when there is one that may be trusted (a regular file, not a link, of the
// user, of root or of owner, with one link, writable by no one else) and that reads whole.
std::optional<FastaOrigin> ReadOrigin(const std::string& name, uid_t owner);

// Writes the record at name with mode, through the writer of every derived file; false when it
// cannot be written.
bool WriteOrigin(const std::string& name, const FastaOrigin& origin, mode_t mode);
// The same written ahead: the record on the disk under its temporary name, for a Commit in the
// loop's order; nullptr when it cannot be written.
std::unique_ptr<velmor::AtomicFile> StageOrigin(const std::string& name, const FastaOrigin& origin,
                                                mode_t mode);

#endif
