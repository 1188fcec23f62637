// Chains of anchors along homologous stretches, cut into the units whose letters are counted.
//
// Anchors sorted by their start in A are chained when a later one lies on the same diagonal of
// the same strand (bStart - aStart equal) and starts at or after the end of the earlier one:
// both are then copies of one homologous stretch without an indel between them. The first such
// anchor among the next kChainLookahead is taken, so chance anchors of other diagonals between
// two homologous ones do not break the chain. An anchor on a diagonal within kIndelReach of it
// is the same stretch shifted by an indel: the chain goes on across it, the gap between the
// two aligned with one indel where that costs the fewest mismatches (an insertion into A must
// fit between them, and no "#" lie between them on either side: a cut shifts the diagonal too;
// a window of the alignment as diverged as unrelated letters, as more
// indels than one give, ends the chain instead). Where the anchor runs into a run of "#" on
// either side (an N run hiding letters), the chain goes on at the next anchor of the diagonal
// within twice the run's length and kBridgeSlack letters after it, however many anchors the
// letters facing the run gave elsewhere (chance matches, paralogues).
//
// A unit is an anchor and the gap up to the next anchor of its chain: every letter from the
// start of the one to the start of the other is compared, its letters are sites and its
// differing letters mismatches ("#" on either side is neither). Cycles between consecutive
// starts of anchors are independent renewals of the substitution process, so mismatches over
// sites estimates p whatever share of A is homologous. A gap that fails the tests of
// gap_checks.hpp ends the chain at the anchor before it.
//
// The last anchor of a chain is a cycle cut short: by a substitution followed by a break of the
// chain, by an indel or a rearrangement, or by the end of A's or B's run of letters (a contig
// end, a "#", an N run seen as "#"). Runs of homologous letters are geometric, so its letters
// beyond the floor (those the selection of anchors leaves free) are sites whatever cut it,
// and the letter that ends it is a mismatch when the diagonal goes on in register after it
// (InRegister in gap_checks.hpp), a break otherwise. Leaving such cycles out instead would
// favour short ones, since a break falls into a cycle in proportion to its length. An anchor
// alone is a chain too when it runs into a run end or is kLoneAnchorFloors floors long;
// otherwise it is a chance match and gives no unit.
#ifndef VELMOR_MODELS_CHAIN_UNITS_HPP
#define VELMOR_MODELS_CHAIN_UNITS_HPP

#include <cstdint>
#include <vector>

#include "models/anchors.hpp"
#include "models/chance_floor.hpp"

namespace models {

constexpr std::uint32_t kChainLookahead = 8;
constexpr std::int64_t kIndelReach = 256;
constexpr std::uint32_t kLoneAnchorFloors = 2;
constexpr std::uint64_t kBridgeSlack = 256;

struct Unit {
    std::uint32_t aStart = 0, aEnd = 0;  // the letters of A it covers
    std::uint64_t bStart = 0, bEnd = 0;  // and of B, in the coordinates of B's text
    std::uint64_t sites = 0, mismatches = 0;
    std::uint32_t chain = 0;  // chains numbered from 0 in the order of their first anchor
    std::uint32_t strand = 0;
    std::int64_t diagonal = 0;  // bStart - aStart on its strand
};

// The units of A against B: anchors as in segment_tally.hpp, sorted by aStart then strand;
// chance: the pair's anchor floor and agreement chance.
std::vector<Unit> ChainUnits(const std::vector<Anchor>& anchors, const Text& a,
                             const Text strands[2], const PairChance& chance);

}  // namespace models

#endif
