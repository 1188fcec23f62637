// Which combinations of the tile options make sense, checked before anything is read.
#ifndef VELMOR_TILES_TILE_OPTIONS_HPP
#define VELMOR_TILES_TILE_OPTIONS_HPP

#include <string>

#include "cmdline/cmdline.h"

// The message for a combination that cannot run, or "" when there is none.
std::string TileOptionsProblem(const gengetopt_args_info& options);

// The tile file a tile run writes: --tile-output, or tile-I-J.tile.
std::string TileFileName(const gengetopt_args_info& options);

#endif
