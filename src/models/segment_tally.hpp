// Counting differing letters in the gap-free segments that chained anchors frame: the units of
// chain_units.hpp that alignment_filters.hpp keeps, summed per block of A.
#ifndef VELMOR_MODELS_SEGMENT_TALLY_HPP
#define VELMOR_MODELS_SEGMENT_TALLY_HPP

#include <cstdint>
#include <vector>

#include "models/anchors.hpp"
#include "models/chance_floor.hpp"
#include "models/letter_index.hpp"

namespace models {

// Positions of A per block: a unit belongs to the block of its anchor's start, so a block holds
// whole maximal matches. Blocks are what the Jukes-Cantor correction is applied to one by one
// (shorter than a gene, so that a block mostly evolves at one rate) and what a bootstrap
// replicate reweights.
constexpr std::uint32_t kBlockLength = 512;

// Counts of the units whose anchor starts in one block.
struct BlockCounts {
    std::uint64_t sites = 0;
    std::uint64_t mismatches = 0;
    std::uint64_t units = 0;
};

// What one direction (A measured against B) of a pair gives.
struct DirectionTally {
    std::uint64_t letters = 0;        // letters of A (bytes that are not "#")
    std::uint64_t aligned = 0;        // letters of A in the units kept
    std::vector<BlockCounts> blocks;  // block k covers A positions [k, k + 1) x kBlockLength
};

// Sums of a tally's blocks.
BlockCounts TotalOf(const DirectionTally& tally);

// The tally of A against B from its anchors (any order; each strand's bStart within that
// strand's text; MaximalStarts or SampledStarts with where B holds each) selected at the floor
// of chance, whose agreement chance tells unrelated letters. strands[0] is B's text, strands[1]
// its second text (its reverse strand: each run of letters reverse-complemented in place; empty
// when only one strand is searched). Anchors must be real matches of A in the strand they name.
// aLetters: the letter index of A.
DirectionTally TallySegments(std::vector<Anchor> anchors, const Text& a,
                             const CLetterIndex& aLetters, const Text strands[2],
                             const PairChance& chance);

}  // namespace models

#endif
