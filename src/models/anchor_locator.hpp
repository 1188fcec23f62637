// Anchors from the engine's samples: the first sample of each maximal match, with where B holds
// it.
//
// The occurrence taken is, where B holds the match there, the one on the diagonal of the anchor
// before (the same stretch of homologous sequence going on: most anchors, and found by one
// comparison), and otherwise the first in B's own suffix array among those of the match. Either
// depends on A, B and the samples alone, so a cell's anchors are the same whatever other texts
// share the engine's index (any tiling, any split into blocks).
#ifndef VELMOR_MODELS_ANCHOR_LOCATOR_HPP
#define VELMOR_MODELS_ANCHOR_LOCATOR_HPP

#include <cstdint>
#include <vector>

#include "all_pairs/columns.hpp"
#include "models/anchors.hpp"
#include "suffix_array/sa_index.hpp"

namespace models {

// B as the engine searched it: its text, and with both strands "#" and its reverse strand after
// it, with the suffix array of all of that.
struct SearchedText {
    const unsigned char* data = nullptr;
    std::uint32_t size = 0;     // bytes searched
    std::uint32_t forward = 0;  // B's own length; the reverse strand starts at forward + 1
    const sa_index* sa = nullptr;
};

// The engine's samples (all_pairs::SampleRule) from the match length at every position: the
// match at every step-th position that reaches floor letters.
std::vector<all_pairs::MatchSample> SamplesOf(const all_pairs::MatchLengths& lengths,
                                              std::uint32_t step, std::uint32_t floor);

// Of samples in position order, the first of each maximal match: a sample whose match ends where
// the one before it ends is the same match sampled again.
std::vector<all_pairs::MatchSample> FirstSamplesOfEachMatch(
    const std::vector<all_pairs::MatchSample>& samples);

// The anchors of the first samples of A's matches against b (each a real match of A in b):
// `first` as FirstSamplesOfEachMatch leaves them, or as the engine gives them with
// SampleRule::firstOfEachMatch.
std::vector<Anchor> AnchorsOf(const std::vector<all_pairs::MatchSample>& first, const Text& a,
                              const SearchedText& b);

}  // namespace models

#endif
