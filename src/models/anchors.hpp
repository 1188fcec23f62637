// Anchors: exact matches of A against B that reach the floor (the maximal ones, or samples of
// them), with where B holds them. They are the sparse per-pair list from which segments are framed
// (segment_tally.hpp).
#ifndef VELMOR_MODELS_ANCHORS_HPP
#define VELMOR_MODELS_ANCHORS_HPP

#include <cstdint>
#include <vector>

namespace models {

// Borrowed bytes data[0..size-1]; "#" ends every match and is no letter.
struct Text {
    const unsigned char* data = nullptr;
    std::uint32_t size = 0;
};

constexpr unsigned char kSeparator = '#';

// An exact match A[aStart, aStart + length) = B_strand[bStart, bStart + length), as long as
// the match at aStart is.
struct Anchor {
    std::uint32_t aStart = 0;
    std::uint32_t length = 0;
    std::uint32_t bStart = 0;  // in the searched text of that strand
    std::uint32_t strand = 0;  // 0: B's text, 1: its second text (reverse strand)
};

// An anchor's strand and diagonal (bStart - aStart, within (-2^32, 2^32)) in one word, ordered
// as the pair (strand, diagonal).
inline std::uint64_t DiagonalKey(const Anchor& anchor) {
    const std::int64_t diagonal = std::int64_t{anchor.bStart} - std::int64_t{anchor.aStart};
    return std::uint64_t{anchor.strand} << 40 |
           static_cast<std::uint64_t>(diagonal + (std::int64_t{1} << 33));
}

// Positions of A where a maximal match of at least floor letters starts, in text order: i with
// lengths[i] >= floor that do not extend the match at i - 1 to the left, i.e. i == 0 or
// lengths[i - 1] != lengths[i] + 1 (the match at i is always at least lengths[i - 1] - 1).
// lengths[0..n-1] are the match lengths of A's positions in text order. This is the reference
// of what the sweep keeps per row: a row whose byte before (its BWT character) differs from
// the byte before the B row that gives its match starts a maximal match.
std::vector<std::uint32_t> MaximalStarts(const std::uint32_t* lengths, std::uint32_t n,
                                         std::uint32_t floor);

// The cheaper alternative: every step-th position of A (0, step, 2 step, ...) whose match
// reaches the floor. Most are tails of one maximal match; TallySegments keeps the first of
// those on each diagonal. A sweep gives them without the byte before each row and touches one
// row in step only. Requires step >= 1.
std::vector<std::uint32_t> SampledStarts(const std::uint32_t* lengths, std::uint32_t n,
                                         std::uint32_t floor, std::uint32_t step);

}  // namespace models

#endif
