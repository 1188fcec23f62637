// The tile file of a tiled run, and the merge of tile files into the whole matrices.
#ifndef VELMOR_DRIVER_TILE_OUTPUT_HPP
#define VELMOR_DRIVER_TILE_OUTPUT_HPP

#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "derived_files/derived_file_names.hpp"
#include "driver/measure_pairs.hpp"
#include "driver/run_settings.hpp"
#include "driver/tile_plan.hpp"
#include "tiles/cell_options.hpp"

// Stores the cells of the plan's tile with what a merge checks (--tile-output, or
// tile-I-J.tile). A tile file that cannot be written fails as a matrix file does.
void WriteTileFile(const gengetopt_args_info& options, const std::vector<std::string>& files,
                   const CTilePlan& plan, const RunMatrices& matrices);

// The cell options a kept tile records: those of the options, and the aligned fractions when
// the run measures them (velmor dist's table does without --fraction).
CellOptions KeptCellOptions(const gengetopt_args_info& options, const RunSettings& settings);

// Stores every cell of the run's whole list as the tile of one block, in settings.keptTile, for
// a later run that extends the list.
void WriteKeptTile(const gengetopt_args_info& options, const RunSettings& settings,
                   const std::vector<std::string>& files, const CTilePlan& plan,
                   const RunMatrices& matrices);

// Before any work: the folder of tile file name exists (it is created, with its parents, when it
// does not) and may be written; otherwise throws SystemFailure (status 2) with the reason.
void PrepareTileFolder(const std::string& name);

struct MergedTiles {
    std::vector<std::string> files;  // the list
    RunMatrices matrices;            // unsymmetrised, as a single run leaves them
};

// The merge of the tile files given as words, with the list of the argument file when one is
// given (CTileError for tiles that do not belong together).
MergedTiles MergeTileFiles(const gengetopt_args_info& options);

#endif
