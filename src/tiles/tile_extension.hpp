// A matrix that grows: the tile of a whole run is kept, and a later run on a list that extends
// its list (the old names in their order, then new ones) computes only the cells of the new
// sequences. The kept cells are those a whole run on the longer list computes when the options
// are the same and every old sequence's clean text is the one they were measured on; these
// checks say what differs when that does not hold.
#ifndef VELMOR_TILES_TILE_EXTENSION_HPP
#define VELMOR_TILES_TILE_EXTENSION_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "tiles/cell_options.hpp"
#include "tiles/tile_file.hpp"

// The kept tile fileName, read and checked (ReadTrustedTileFile, ReadTile), against the run's
// list and cell options: a tile of a whole list (one block), of the same options, whose names
// are the first of the list, each of them a file that is there. Throws CTileError naming what
// differs.
TileFile ReadKeptTile(const std::string& fileName, const std::vector<std::string>& list,
                      const CellOptions& options);

// Throws CTileError when the clean text of kept sequence p, as the run read it, is not the one
// the kept tile's cells were measured on.
void CheckKeptText(const TileFile& kept, const std::string& fileName, std::size_t p,
                   std::uint64_t cleanSize, std::uint64_t checksum);

#endif
