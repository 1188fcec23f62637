// The pair loops of whole-sequence and sampling mode: every ordered pair (i, j), the diagonal
// included (or those of one tile), with sequence i as A (row) and sequence j as B (column).
//
// The loop is replayed first for its console text and derived files, exactly as the pair loader
// prints and makes them (run_texts.hpp), each text prepared once and ahead on all CPUs; then every
// pair is measured at once by the all-pairs engine, within the memory budget. A failure while
// replaying ends the run after the same messages as a pair-by-pair run, before any measurement.
// A tile replays only its own pairs and gives the engine only the texts of its two blocks; any
// index that holds A and B gives the (A, B) cell exactly, so its cells are the whole run's. A run
// that extends a kept tile measures only the cells of the sequences after the kept ones.
#ifndef VELMOR_DRIVER_MEASURE_PAIRS_HPP
#define VELMOR_DRIVER_MEASURE_PAIRS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/progress_line.hpp"
#include "derived_files/derived_file_names.hpp"
#include "driver/run_matrices.hpp"
#include "driver/run_settings.hpp"
#include "driver/tile_plan.hpp"

// The cells the plan wants of files, in whole-sequence mode.
RunMatrices MeasureWhole(const std::vector<std::string>& files, const CTilePlan& plan,
                         const RunSettings& settings, const CDerivedNames& names,
                         const velmor::Console& console, velmor::RunProgress& progress);

// The same in sampling mode; replicates: keep every sample's distances (--replicates).
RunMatrices MeasureSampling(const std::vector<std::string>& files, const CTilePlan& plan,
                            const RunSettings& settings, const CDerivedNames& names,
                            const velmor::Console& console, velmor::RunProgress& progress,
                            bool replicates);

// A run that extends a kept tile by no sequence: no cell measured, every text read and checked
// against the tile, the matrices of the list's size.
RunMatrices MeasureKeptOnly(const std::vector<std::string>& files, const CTilePlan& plan,
                            const RunSettings& settings, const CDerivedNames& names,
                            const velmor::Console& console);

#endif
