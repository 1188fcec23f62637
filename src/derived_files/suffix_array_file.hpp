// The suffix array file: its writer and its reader side by side, so that the one format (n 4-byte
// little-endian signed entries, no header, no trailer) is encoded and decoded in one place, byte
// by byte, the same on every platform; and the check that a file read holds the suffix array of
// its text.
#ifndef VELMOR_DERIVED_FILES_SUFFIX_ARRAY_FILE_HPP
#define VELMOR_DERIVED_FILES_SUFFIX_ARRAY_FILE_HPP

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "atomic_file/atomic_file.hpp"
#include "atomic_file/file_stamp.hpp"
#include "suffix_array/sa_index.hpp"

// Bytes per entry in the file.
constexpr std::uint64_t suffix_array_record_size = 4;

enum class suffix_array_file_outcome { written, cannot_open, cannot_write };

struct suffix_array_file_result {
    suffix_array_file_outcome outcome = suffix_array_file_outcome::written;
    int error = 0;              // errno of the failure
    velmor::FileStamp written;  // the file now under file_name, after a success
};

// Stores sa[0..n-1] as file_name through a temporary file renamed into place, with mode (the
// usual 0666 less the umask for -1); the file it replaces, if any, is untouched on failure.
suffix_array_file_result write_suffix_array_file(const sa_index* sa, std::uint32_t n,
                                                 const std::string& file_name,
                                                 mode_t mode = static_cast<mode_t>(-1));

// The same in two steps, so that the slow one runs ahead on another thread: the entries written
// and synced under the temporary name (outcome written, file set), or the failure to be reported
// when the file is committed; then the rename into place.
struct staged_suffix_array_file {
    std::unique_ptr<velmor::AtomicFile> file;
    suffix_array_file_outcome outcome = suffix_array_file_outcome::written;
    int error = 0;
};
staged_suffix_array_file stage_suffix_array_file(const sa_index* sa, std::uint32_t n,
                                                 const std::string& file_name,
                                                 mode_t mode = static_cast<mode_t>(-1));
suffix_array_file_result commit_suffix_array_file(staged_suffix_array_file& staged);

// Reads exactly count entries from the file open at fd, from its current offset, into
// entries[0..count-1]; false on a read error or when the file ends first.
bool read_suffix_array_records(int fd, sa_index* entries, std::uint32_t count);

// What reading a suffix array file came to.
enum class ArrayFileRead {
    read,    // every entry read, from a file that did not change meanwhile
    unfit,   // no regular file of exactly 4 x m bytes under the name: it can only be rebuilt
    failed,  // the read failed or the file changed while it was read
};

// Reads the suffix array file of a text of m bytes into sa[0..m-1], from one open file; a file
// that may not be trusted (trusted_file.hpp; owner: of the text's input) is unfit.
ArrayFileRead ReadSuffixArrayFile(const std::string& name, std::uint32_t m, sa_index* sa,
                                  uid_t owner);

// Whether sa[0..m-1] is the suffix array of text[0..m-1], checked on `threads` threads. A file of
// the right size can still hold something else (damaged on disk, or built for an older clean file
// of the same length); matching over it would read outside B or measure wrong lengths.
bool IsSuffixArrayOf(const unsigned char* text, std::uint32_t m, const sa_index* sa,
                     unsigned threads);

#endif
