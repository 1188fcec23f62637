// The tile file: the cells of one tile of a run's matrices, with what is needed to check that
// tiles belong together before they are merged.
//
// A small line-oriented text format, fields separated by one blank:
//   velmor-tile 2                                  format version
//   blocks K
//   tile I J                                       0 <= I <= J < K
//   option NAME VALUE                              every cell-changing option, in a fixed order
//   sequences N
//   sequence P SIZE CLEAN XXH64 NAME               N lines, P = 0 .. N-1 in list order
//   cells C
//   cell ROW COLUMN DISTANCE ACS [FRACTION] [REPLICATE...]
//                                                  C lines, rows then columns ascending
//   end
//   checksum XXH64                                 of every byte before this line
// SIZE is the size of the input file as stored (the split is made from these); CLEAN and XXH64
// are the size and the XXH64 checksum (16 hex digits) of the clean text the tile used, or "-"
// for a sequence outside the tile's blocks or whose text no pair loaded. NAME is the rest of
// the line. The values of a cell line follow its place in the order of the tile's CellLayout
// (tiles/tile_cell.hpp: the fraction with option fraction 1, a distance per replicate with
// option bootstrap N), in hexadecimal floating point ("%a"), so that a merge reproduces every
// bit of a whole run. The last line seals the file: a cell changed by accident or by hand no
// longer matches it.
#ifndef VELMOR_TILES_TILE_FILE_HPP
#define VELMOR_TILES_TILE_FILE_HPP

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "failures/run_failure.hpp"
#include "tiles/cell_options.hpp"
#include "tiles/tile_cell.hpp"

constexpr int kTileFormatVersion = 2;

// A failure of a tiled run or a merge: what() is the message to show, which the run prints after
// "Velmor: " on standard error before it ends with status 1.
class CTileError : public velmor::UsageFailure {
  public:
    // Names in the message show their control characters escaped: a message is one line.
    explicit CTileError(const std::string& message)
        : velmor::UsageFailure("Velmor: " + velmor::Printable(message) + "\n", message) {}
};

struct TileSequence {
    std::string name;             // as the run used it (--path value and list entry)
    std::uint64_t inputSize = 0;  // size of the input file as stored
    bool hasClean = false;        // whether the next two fields are known
    std::uint64_t cleanSize = 0;  // size of the clean text used
    std::uint64_t checksum = 0;   // XXH64 of the clean text used, seed 0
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

// Writes the tile's lines and the checksum line that seals them.
void WriteTile(std::ostream& out, const TileFile& tile);

// Reads and checks a whole tile file, given as its bytes: its version line first (a file of
// another format version is refused without reading further), then the checksum of its content,
// then every line in its place, numbers in range, cell values that a run can write (IsCellValue),
// and exactly the cells of tile (I, J) under the split of its sizes. Every count is held to what
// the bytes left can hold before anything is allocated for it, so the memory taken is at most a
// fixed multiple of bytes.size(). Throws CTileError naming fileName.
TileFile ReadTile(std::string_view bytes, const std::string& fileName);

#endif
