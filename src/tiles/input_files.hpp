// What a tiled run needs to know of its input files without reading them: their sizes as
// stored, which decide the split.
#ifndef VELMOR_TILES_INPUT_FILES_HPP
#define VELMOR_TILES_INPUT_FILES_HPP

#include <cstdint>
#include <string>
#include <vector>

// Size of every named file as stored. Throws CTileError naming the first that cannot be found.
std::vector<std::uint64_t> StoredSizes(const std::vector<std::string>& names);

#endif
