// A cell of a tile: its place and its values, with the one table that says which values a cell
// line holds after its place, in which order, and which of them each value may be. What a cell
// holds follows from the tile's options: the distance and the ACS length always, the aligned
// fraction with --fraction, and one distance per replicate with --bootstrap. Another value of a
// pair is one more member of TileCell and one more entry of the table; the writer and the reader
// of tile files follow the layout.
#ifndef VELMOR_TILES_TILE_CELL_HPP
#define VELMOR_TILES_TILE_CELL_HPP

#include <cmath>
#include <cstdint>
#include <vector>

#include "tiles/cell_options.hpp"

struct TileCell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    double distance = 0.0;           // unsymmetrised
    double acs = 0.0;                // unsymmetrised
    double fraction = 0.0;           // with --fraction
    std::vector<double> replicates;  // with --bootstrap: each replicate's distance
};

// The kinds of values a cell holds.
enum class CellValue { distance, acs, fraction };

struct CellField {
    const char* form;         // its word in the form of the cell line
    const char* noun;         // what it is, for messages
    double TileCell::*value;  // where a cell keeps it
    CellValue kind;
};

// The values of every cell line of a tile, in the order of the line: "cell ROW COLUMN DISTANCE
// ACS [FRACTION] [REPLICATE...]".
struct CellLayout {
    std::vector<CellField> fields;  // one value each
    std::uint32_t replicates = 0;   // distances after them
    bool distanceMayBeNan = false;  // a substitution model leaves some pairs without one

    std::size_t Values() const { return fields.size() + replicates; }
};

// The layout of the cells of a tile made with these options (CellOptionsOf).
CellLayout LayoutOf(const CellOptions& options);

// Whether a value of that kind can be one a run writes: a finite number not below zero (a
// fraction at most 1), or nan for a distance where the layout allows it. A tile holding
// anything else was not written by a run.
inline bool IsCellValue(const CellLayout& layout, CellValue kind, double value) {
    if (std::isnan(value)) return kind == CellValue::distance && layout.distanceMayBeNan;
    if (!std::isfinite(value) || value < 0.0) return false;
    return kind != CellValue::fraction || value <= 1.0;
}

#endif
