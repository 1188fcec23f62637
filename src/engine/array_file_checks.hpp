// Reading a suffix array file and telling whether it holds the suffix array of its text: the
// steps the loader takes one file at a time and the run's look-ahead takes for many at once.
#ifndef VELMOR_ENGINE_ARRAY_FILE_CHECKS_HPP
#define VELMOR_ENGINE_ARRAY_FILE_CHECKS_HPP

#include <cstdint>
#include <string>

#include "atomic_file/file_stamp.hpp"

// What reading a suffix array file came to.
enum class ArrayFileRead {
    read,    // every entry read, from a file that did not change meanwhile
    unfit,   // no regular file of exactly 4 x m bytes under the name: it can only be rebuilt
    failed,  // the read failed or the file changed while it was read
};

// Reads the suffix array file of a text of m bytes into sa, from one open file. stamp receives
// the state of the file the entries came from.
ArrayFileRead ReadSuffixArrayFile(const std::string& name, std::uint32_t m, std::int32_t* sa,
                                  velmor::FileStamp& stamp);

// Whether sa[0..m-1] is the suffix array of text[0..m-1]. A file of the right size can still
// hold something else (damaged on disk, or built for an older clean file of the same length);
// matching over it would read outside B or measure wrong lengths.
bool IsSuffixArrayOf(const unsigned char* text, std::uint32_t m, const std::int32_t* sa);

// The state of the named file now; all zero when there is none.
velmor::FileStamp StampOfName(const std::string& name);

#endif
