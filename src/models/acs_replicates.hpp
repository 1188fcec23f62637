// Bootstrap replicates of the ACS distance: A's positions resampled in blocks with the weights of
// bootstrap.hpp, so the ACS distance and the substitution models resample a genome's regions
// alike.
//
// A position counts in the block of the end of its maximal match (position plus match length):
// every position of one maximal match has the same end, so a block holds whole maximal matches
// and one substitution, which ends one match, is resampled whole. A replicate's ACS length is the
// weighted sum of the blocks' match lengths over their weighted positions that count, and its
// distance follows as the run's does; with every weight 1 both are the run's own.
#ifndef VELMOR_MODELS_ACS_REPLICATES_HPP
#define VELMOR_MODELS_ACS_REPLICATES_HPP

#include <cstdint>
#include <vector>

#include "all_pairs/columns.hpp"
#include "models/anchors.hpp"

namespace models {

struct AcsBlocks {
    std::vector<std::uint64_t> lengths;  // [k]: the match lengths summed
    std::vector<std::uint64_t> counted;  // [k]: the positions that count
};

// The blocks of A against one column from the match length at every position; dnaOnly: only
// positions that hold a letter count (as --dna-only counts them), otherwise every one.
AcsBlocks AcsBlocksOf(const all_pairs::MatchLengths& lengths, const Text& a, bool dnaOnly);

// The distance of replicate r, text being A's list position and measuredB the length of B that
// the distance counts.
double AcsReplicate(const AcsBlocks& blocks, std::uint32_t text, std::uint64_t seed,
                    std::uint32_t replicate, std::uint64_t measuredB);

}  // namespace models

#endif
