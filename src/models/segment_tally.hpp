// Counting differing letters in the gap-free segments that chained anchors frame.
//
// Anchors sorted by their start in A are chained when a later one lies on the same diagonal of
// the same strand (bStart - aStart equal) and starts at or after the end of the earlier one:
// both are then copies of one homologous stretch without an indel between them, and every
// letter from the start of the first to the start of the second is compared. One such cycle
// (an anchor and the gap up to the next anchor on its diagonal) is a unit: its letters are
// counted as sites and its differing letters as mismatches. Cycles between consecutive starts
// of anchors are independent renewals of the substitution process, so mismatches over sites
// estimates p whatever share of A is homologous. An anchor that no later anchor continues ends
// at a substitution, an indel, a rearrangement or a cut, and is left out, unless it runs into
// the end of A's or B's run of letters (a contig end, a "#", an N run seen as "#"): such an
// anchor is cut short, so its letters are counted as sites without a mismatch (censored).
// A "#" on either side inside a gap is neither a site nor a mismatch.
#ifndef VELMOR_MODELS_SEGMENT_TALLY_HPP
#define VELMOR_MODELS_SEGMENT_TALLY_HPP

#include <cstdint>
#include <vector>

#include "models/anchors.hpp"

namespace models {

// Positions of A per bootstrap block: a unit belongs to the block of its anchor's start, so a
// block holds whole maximal matches. Two genes of 1 kbp, the scale on which rates vary.
constexpr std::uint32_t kBlockLength = 2048;
// Later anchors looked at for the one that continues a diagonal: chance anchors of other
// diagonals between two homologous ones do not break the chain.
constexpr std::uint32_t kChainLookahead = 8;

// Counts of the units whose anchor starts in one block.
struct BlockCounts {
    std::uint64_t sites = 0;
    std::uint64_t mismatches = 0;
    std::uint64_t units = 0;
};

// What one direction (A measured against B) of a pair gives.
struct DirectionTally {
    std::uint64_t letters = 0;        // letters of A (bytes that are not "#")
    std::vector<BlockCounts> blocks;  // block k covers A positions [k, k + 1) x kBlockLength
};

// Sums of a tally's blocks.
BlockCounts TotalOf(const DirectionTally& tally);

// The tally of A against B from its anchors (any order; each strand's bStart within that
// strand's text). strands[0] is B's text, strands[1] its second text (may be empty when
// only one strand is searched). Anchors must be real matches of A in the strand they name.
DirectionTally TallySegments(std::vector<Anchor> anchors, const Text& a, const Text strands[2]);

}  // namespace models

#endif
