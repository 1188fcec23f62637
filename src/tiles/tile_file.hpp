// The tile file: the cells of one tile of a run's matrices, with what is needed to check that
// tiles belong together before they are merged.
//
// A small line-oriented text format, fields separated by one blank:
//   velmor-tile 1                                  format version
//   blocks K
//   tile I J                                       0 <= I <= J < K
//   option NAME VALUE                              every cell-changing option, in a fixed order
//   sequences N
//   sequence P SIZE CLEAN XXH64 NAME               N lines, P = 0 .. N-1 in list order
//   cells C
//   cell ROW COLUMN DISTANCE ACS                   C lines, rows then columns ascending
//   end
// SIZE is the size of the input file as stored (the split is made from these); CLEAN and XXH64
// are the size and the XXH64 checksum (16 hex digits) of the clean text the tile used, or "-"
// for a sequence outside the tile's blocks or whose text no pair loaded. NAME is the rest of
// the line. DISTANCE and ACS are the unsymmetrised values in hexadecimal floating point ("%a"),
// so that a merge reproduces every bit of a whole run.
#ifndef VELMOR_TILES_TILE_FILE_HPP
#define VELMOR_TILES_TILE_FILE_HPP

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "failures/run_failure.hpp"
#include "tiles/cell_options.hpp"

constexpr int kTileFormatVersion = 1;

// A failure of a tiled run or a merge: what() is the message to show, which the run prints after
// "Velmor: " on standard error before it ends with status 1.
class CTileError : public velmor::UsageFailure {
  public:
    explicit CTileError(const std::string& message)
        : velmor::UsageFailure("Velmor: " + message + "\n", message) {}
};

struct TileSequence {
    std::string name;             // as the run used it (--path value and list entry)
    std::uint64_t inputSize = 0;  // size of the input file as stored
    bool hasClean = false;        // whether the next two fields are known
    std::uint64_t cleanSize = 0;  // size of the clean text used
    std::uint64_t checksum = 0;   // XXH64 of the clean text used, seed 0
};

struct TileCell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    double distance = 0.0;
    double acs = 0.0;
};

struct TileFile {
    int version = kTileFormatVersion;
    std::uint32_t blocks = 0;
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    CellOptions options;
    std::vector<TileSequence> sequences;
    std::vector<TileCell> cells;
};

void WriteTile(std::ostream& out, const TileFile& tile);

// Reads and checks a whole tile file: every line in its place, numbers in range, and exactly
// the cells of tile (I, J) under the split of its sizes. A file of another format version is
// read up to its version line only. Throws CTileError naming fileName.
TileFile ReadTile(std::istream& in, const std::string& fileName);

#endif
