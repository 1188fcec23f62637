// Which combinations of the tile options make sense, checked before anything is read.
#ifndef VELMOR_TILES_TILE_OPTIONS_HPP
#define VELMOR_TILES_TILE_OPTIONS_HPP

#include <string>

#include "cmdline/cmdline.h"

// The message for a combination that cannot run, or "" when there is none.
std::string TileOptionsProblem(const gengetopt_args_info& options);

// Name of the tile file of tile (i, j) when --tile-output is not given.
std::string DefaultTileFileName(int i, int j);

#endif
