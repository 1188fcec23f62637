// A cell of a tile: its place and its values, with the one table that says which values a cell
// line holds after its place, in which order, and which of them each value may be. Another value
// of a pair (a statistic of another distance model) is one more member of TileCell and one more
// entry of kCellFields; the writer and the reader of tile files follow the table.
#ifndef VELMOR_TILES_TILE_CELL_HPP
#define VELMOR_TILES_TILE_CELL_HPP

#include <array>
#include <cmath>
#include <cstdint>

struct TileCell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    double distance = 0.0;  // unsymmetrised
    double acs = 0.0;       // unsymmetrised
};

struct CellField {
    const char* form;         // its word in the form of the cell line
    const char* noun;         // what it is, for messages
    double TileCell::*value;  // where a cell keeps it
    // Whether nan, a value the model leaves undefined, is one it may take. Today's model
    // defines every distance and ACS length.
    bool mayBeNan;
};

// In the order of the cell line: "cell ROW COLUMN DISTANCE ACS".
inline constexpr std::array<CellField, 2> kCellFields{{
    {"DISTANCE", "a distance", &TileCell::distance, false},
    {"ACS", "an ACS length", &TileCell::acs, false},
}};

// Whether field can hold value: a finite number not below zero, or nan where the field allows
// it. A tile holding anything else was not written by a run.
inline bool IsCellValue(const CellField& field, double value) {
    if (std::isnan(value)) return field.mayBeNan;
    return std::isfinite(value) && value >= 0.0;
}

#endif
