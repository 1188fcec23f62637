/*
 * Decides whether the tile options of a command line go together, and names the file a tile run
 * writes. TileOptionsProblem looks for --extends first, then for --merge, and each of these
 * returns its own verdict without reaching the checks for tile runs below. The first problem found
 * gives the message, so the order of the checks decides which one a user sees when there are
 * several.
 */
#include "tiles/tile_options.hpp"

namespace {

// Sampling mode's replicates, which no tile keeps.
constexpr const char* kReplicatesNeedTheWindows =
    "--replicates needs the windows of every sample, which tile files do not keep: run it "
    "without tiles.";

// A number of samples alone does not make a sampling run; a sample size or a portion must come
// with it.
bool Sampling(const gengetopt_args_info& options) {
    return options.samples_given != 0 &&
           (options.sample_size_given != 0 || options.portion_given != 0);
}

// A run that extends a kept tile computes cells of a whole run on its longer list.
std::string ExtensionProblem(const gengetopt_args_info& options) {
    if (options.merge_given != 0 || options.blocks_given != 0 || options.tile_given != 0 ||
        options.dry_run_given != 0) {
        return "--extends computes the whole matrices of its list: it takes no --blocks, "
               "--tile, --merge or --dry-run.";
    }
    // Replicates are refused here only together with sampling, so an extension that bootstraps
    // without sampling may ask for them.
    if (Sampling(options) && options.replicates_given != 0) {
        return kReplicatesNeedTheWindows;
    }
    if (Sampling(options) && options.seed_given == 0) {
        return "a sampling run that extends a tile needs --seed, so that it draws the windows "
               "one whole run would draw.";
    }
    if (options.bootstrap_given != 0 && options.seed_given == 0) {
        return "a bootstrap run that extends a tile needs --seed, so that it draws the block "
               "weights one whole run would draw.";
    }
    return "";
}

}  // namespace

std::string TileOptionsProblem(const gengetopt_args_info& options) {
    if (options.extends_given != 0) return ExtensionProblem(options);
    if (options.merge_given != 0) {
        if (options.blocks_given != 0 || options.tile_given != 0 ||
            options.tile_output_given != 0 || options.dry_run_given != 0) {
            return "--merge computes nothing: it takes no --blocks, --tile, --tile-output or "
                   "--dry-run.";
        }
        // A bootstrap merge passes, since bootstrap tiles carry their replicates; other tiles have
        // nothing to take them from.
        if (options.replicates_given != 0 && options.bootstrap_given == 0) {
            return kReplicatesNeedTheWindows;
        }
        return "";
    }
    // This check and the next form a chain: --tile-output needs --tile, which needs --blocks.
    // --blocks alone passes.
    if (options.tile_given != 0 && options.blocks_given == 0) {
        return "--tile needs --blocks, the number of blocks the list is split into.";
    }
    if (options.tile_output_given != 0 && options.tile_given == 0) {
        return "--tile-output needs --tile, the tile to compute.";
    }
    // Every tile run that asks for replicates stops here; --bootstrap only picks the message.
    if (options.tile_given != 0 && options.replicates_given != 0) {
        if (options.bootstrap_given != 0) {
            return "a bootstrap tile keeps its replicates in its tile file: --replicates goes "
                   "with --merge.";
        }
        return kReplicatesNeedTheWindows;
    }
    // Without a seed every job would draw its windows from its own clock, and the tiles would
    // not add up to any one run.
    const bool sampling = Sampling(options);
    if (options.tile_given != 0 && sampling && options.seed_given == 0) {
        return "a sampling tile needs --seed, so that every tile draws the windows one whole run "
               "would draw.";
    }
    // The same for the weights of the bootstrap blocks.
    if (options.tile_given != 0 && options.bootstrap_given != 0 && options.seed_given == 0) {
        return "a bootstrap tile needs --seed, so that every tile draws the block weights one "
               "whole run would draw.";
    }
    return "";
}

std::string TileFileName(const gengetopt_args_info& options) {
    // Without --tile-output, the tile of blocks 0 and 2 goes to tile-0-2.tile in the current
    // folder.
    if (options.tile_output_given != 0) return options.tile_output_arg;
    return "tile-" + std::to_string(options.tile_i_arg) + "-" + std::to_string(options.tile_j_arg) +
           ".tile";
}
