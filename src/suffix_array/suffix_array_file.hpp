// The suffix array file: its writer and its reader, side by side, so that the one format (n
// 4-byte little-endian signed entries, no header, no trailer) is encoded and decoded in one
// place, byte by byte, the same on every platform.
#ifndef VELMOR_SUFFIX_ARRAY_SUFFIX_ARRAY_FILE_HPP
#define VELMOR_SUFFIX_ARRAY_SUFFIX_ARRAY_FILE_HPP

#include <cstdint>
#include <string>

#include "atomic_file/file_stamp.hpp"

// Bytes per entry in the file.
constexpr std::uint64_t suffix_array_record_size = 4;

enum class suffix_array_file_outcome { written, cannot_open, cannot_write };

struct suffix_array_file_result {
    suffix_array_file_outcome outcome = suffix_array_file_outcome::written;
    int error = 0;              // errno of the failure
    velmor::FileStamp written;  // the file now under file_name, after a success
};

// Stores sa[0..n-1] as file_name through a temporary file renamed into place; the file it
// replaces, if any, is untouched on failure.
suffix_array_file_result write_suffix_array_file(const std::int32_t* sa, std::uint32_t n,
                                                 const std::string& file_name);

// Reads exactly count entries from the file open at fd, from its current offset, into
// entries[0..count-1]; false on a read error or when the file ends first.
bool read_suffix_array_records(int fd, std::int32_t* entries, std::uint32_t count);

#endif
