// The settings of one run, built once from the options and passed down to every stage: how it
// measures (mode, forms, windows, seed), what it may use (threads, memory) and how it speaks
// (quiet, where the matrices go).
#ifndef VELMOR_DRIVER_RUN_SETTINGS_HPP
#define VELMOR_DRIVER_RUN_SETTINGS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "distances/sampling_windows.hpp"
#include "sequences/searched_text.hpp"

// Which pair loop a run takes. Only the presence of the sampling options decides it, never their
// values; one of them without the other is a usage error.
enum class RunMode { whole, sampling, wrongSampling };

// The distance a run reports (--model).
enum class DistanceModel { acs, raw, jc };

// How the distance matrix is written: the square matrix (PHYLIP), its lower triangle, or one
// line per ordered pair (velmor dist --format).
enum class MatrixFormat { phylip, lower, tsv };

struct RunSettings {
    unsigned threads = 1;           // threads of every parallel stage: --threads within the mask
    std::uint64_t memory = 0;       // bytes the run may use: --memory, or what the machine allows
    RunMode mode = RunMode::whole;  // the pair loop
    bool noOverlap = false;      // --no-overlap: pieces of a greedy cut instead of every position
    CompareForm form;            // --both-strands, --dna-only
    bool cleanOverride = false;  // --clean-override: clean files are read as they are
    SamplingOptions sampling;    // --samples, --sample-size, --portion
    bool samplesGiven = false;   // --samples, whatever the mode
    std::uint32_t seed = 0;      // run seed of the sampling windows: --seed or the time
    bool quiet = false;          // --quiet: failures only on the console
    bool matrixOnStandardOutput = false;       // a matrix output is "-"
    bool longLabels = false;                   // --long-labels
    std::string indexFolder;                   // --index-dir, empty for beside the inputs
    DistanceModel model = DistanceModel::acs;  // --model
    bool fraction = false;                     // --fraction: the aligned fractions too
    std::uint32_t bootstrap = 0;               // --bootstrap: replicates, 0 for none
    // Whether derived files are kept (beside the inputs or in the index folder); velmor dist
    // keeps none without --index-dir.
    bool derivedFilesOnDisk = true;
    MatrixFormat format = MatrixFormat::phylip;
    // The row labels, one per list entry, when the front door chose them (velmor dist, which
    // refuses or mends labels that clash); empty for labels made from the file names.
    std::vector<std::string> rowLabels;
    // What starts the run's own warning lines.
    std::string messagePrefix = "Velmor: ";
    // Whether the list is checked for input that is no FASTA text before the work (velmor dist
    // checks it itself, with its own messages).
    bool checkInputs = true;
    // The kept tile of a whole run whose list this run's extends (--extends), and the file where
    // this run keeps its own (--tile-output with --extends); empty for none.
    std::string extendsTile;
    std::string keptTile;

    // Whether the run tallies the segments between anchors (a substitution model, or the
    // aligned fraction).
    bool TalliesSegments() const { return model != DistanceModel::acs || fraction; }
};

// The settings of the options (the time of day and the machine's memory read once, here).
RunSettings SettingsOf(const gengetopt_args_info& options);

// The message for a combination of --model, --fraction and --bootstrap with other options that
// cannot run, or "" when there is none; checked before anything is read.
std::string ModelOptionsProblem(const gengetopt_args_info& options);

#endif
