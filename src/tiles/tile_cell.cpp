/*
 * Derives the layout from the recorded option strings alone, so that WriteTile and ReadTile agree
 * on it whenever the options are equal.
 */
#include "tiles/tile_cell.hpp"

#include <cstdlib>

CellLayout LayoutOf(const CellOptions& options) {
    CellLayout layout;
    layout.fields = {{"DISTANCE", "a distance", &TileCell::distance, CellValue::distance},
                     {"ACS", "an ACS length", &TileCell::acs, CellValue::acs}};
    for (const auto& [name, value] : options) {
        if (name == "model") layout.distanceMayBeNan = !IsAbsentOption(value);
        if (name == "fraction" && value == "1") {
            layout.fields.push_back(
                {"FRACTION", "an aligned fraction", &TileCell::fraction, CellValue::fraction});
        }
        // With "100" and fraction "1", a cell line holds 3 + 100 values after its place.
        if (name == "bootstrap" && !IsAbsentOption(value))
            layout.replicates =
                static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    }
    return layout;
}
