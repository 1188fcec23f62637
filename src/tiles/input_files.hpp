// What a tiled run needs to know of its input files without reading them: their sizes as
// stored, which decide the split, and the checksum of the clean texts it used.
#ifndef VELMOR_TILES_INPUT_FILES_HPP
#define VELMOR_TILES_INPUT_FILES_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "tiles/checksum.hpp"

// Size of every named file as stored. Throws CTileError naming the first that cannot be found.
std::vector<std::uint64_t> StoredSizes(const std::vector<std::string>& names);

// Size and XXH64 (seed 0) of a file's bytes; false when it cannot be read. The file is read again
// by its name, which may by then hold other bytes than those a run matched: ChecksumOfBytes
// (tiles/checksum.hpp) takes those bytes themselves.
bool ChecksumOfFile(const std::string& name, std::uint64_t* size, std::uint64_t* checksum);

#endif
