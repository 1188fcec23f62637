// Whole-sequence mode with a substitution model (--model raw or jc), the aligned fractions
// (--fraction) or the bootstrap (--bootstrap).
//
// The models take the engine's matches at every kSampleStep-th position of A that reach the
// pair's anchor floor, locate each match in B's own suffix array, and tally the segments between
// chained anchors (src/models, doc/models.md); the ACS lengths come from the same sweep. A pair's
// distance is estimated from both of its directions at once, so both of its cells hold it. The
// bootstrap of the ACS distance alone resamples the match length at every position instead.
#ifndef VELMOR_DRIVER_MEASURE_MODELS_HPP
#define VELMOR_DRIVER_MEASURE_MODELS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/progress_line.hpp"
#include "derived_files/derived_file_names.hpp"
#include "driver/run_matrices.hpp"
#include "driver/run_settings.hpp"
#include "driver/tile_plan.hpp"
#include "tiles/tile_memory.hpp"

// Every kSampleStep-th position of A is sampled for anchors (doc/models.md: as accurate as every
// maximal match, at an eighth of the sweep's work on the rows).
constexpr std::uint32_t kSampleStep = 8;
// Memory a thread takes for the segments of a pair, per letter of A (samples, anchors, units and
// their filters: about 3.3 measured on 1 Mbp, with room).
constexpr std::uint64_t kPairBytesPerLetter = 6;

// What a run of these settings does besides holding its texts, for the memory estimate of a
// tile (--dry-run): the engine's output, the suffix arrays the models keep, the bytes kept per
// cell and the matrices beyond the two.
TileWork WorkOf(const RunSettings& settings);

// The cells the plan wants of files: distances of settings.model, ACS lengths as MeasureWhole
// gives them, and the fractions and replicates the settings ask for.
RunMatrices MeasureModels(const std::vector<std::string>& files, const CTilePlan& plan,
                          const RunSettings& settings, const CDerivedNames& names,
                          const velmor::Console& console, velmor::RunProgress& progress);

#endif
