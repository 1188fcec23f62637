// The merge of a tiled run: tile files that together cover every cell of a list exactly once,
// made from the same list, split, format version and cell-changing options, become the two
// whole unsymmetrised matrices, bit for bit what a single run over the list computes.
#ifndef VELMOR_TILES_TILE_MERGE_HPP
#define VELMOR_TILES_TILE_MERGE_HPP

#include <string>
#include <utility>
#include <vector>

#include "tiles/cell_options.hpp"
#include "tiles/tile_file.hpp"

struct MergedMatrices {
    std::vector<std::string> names;               // the list, in order
    std::vector<double> distances;                // row-major, names.size() squared
    std::vector<double> acsLengths;               // row-major, names.size() squared
    std::vector<double> fractions;                // as they are, when the tiles hold them
    std::vector<std::vector<double>> replicates;  // [r]: as they are, when the tiles hold them
};

// Options of other (with givenOnly, just those it gives) that differ from first's: throws
// CTileError "<otherName> was made with other options than <firstName> (...)".
void CheckSameOptions(const std::string& firstName, const CellOptions& first,
                      const std::string& otherName, const CellOptions& other, bool givenOnly);

// Each named file read (ReadTrustedTileFile) and checked (ReadTile) whole. Throws CTileError
// naming the first that cannot be opened or read, is not to be trusted, or is damaged.
std::vector<std::pair<std::string, TileFile>> ReadTileFiles(const std::vector<std::string>& files);

// list: the merge's own list (its argument file), or null to take the list from the tiles.
// given: the merge's own cell options; those it gives must be the tiles'. Throws CTileError
// naming the tile that does not belong, is given twice or is missing.
MergedMatrices MergeTiles(const std::vector<std::pair<std::string, TileFile>>& tiles,
                          const std::vector<std::string>* list, const CellOptions& given);

#endif
