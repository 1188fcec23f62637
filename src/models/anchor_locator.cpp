/*
 * Turns the match lengths of A into anchors that say where in B, and on which strand, each match
 * lies. SamplesOf thins the positions, FirstSamplesOfEachMatch leaves one sample per match, and
 * AnchorsOf finds its place in the suffix array of B. Samples stay in ascending order of position
 * throughout, which the later steps build on.
 */
#include "models/anchor_locator.hpp"

#include <algorithm>
#include <cstring>

namespace models {
namespace {

// The first row of b's suffix array whose suffix starts with pattern[0..length-1].
std::uint32_t FirstRowWith(const SearchedText& b, const unsigned char* pattern,
                           std::uint32_t length) {
    // Rows below low sort before the pattern, rows from high on do not. If no suffix starts with
    // the pattern, the result is where it would stand, possibly b.size, so the caller must check
    // the row.
    std::uint32_t low = 0, high = b.size;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const auto start = static_cast<std::uint32_t>(b.sa[middle]);
        const std::uint32_t available = b.size - start;
        const int order = std::memcmp(b.data + start, pattern, std::min(available, length));
        // A suffix that ends while still equal to the pattern is a proper prefix of it and sorts
        // before it.
        const bool before = order < 0 || (order == 0 && available < length);
        if (before) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

}  // namespace

std::vector<all_pairs::MatchSample> SamplesOf(const all_pairs::MatchLengths& lengths,
                                              std::uint32_t step, std::uint32_t floor) {
    std::vector<all_pairs::MatchSample> samples;
    // step must not be 0. The 64-bit counter cannot wrap when a step passes the 32-bit range.
    for (std::uint64_t p = 0; p < lengths.size(); p += step) {
        const auto position = static_cast<std::uint32_t>(p);
        if (lengths[position] >= floor && lengths[position] != 0)
            samples.push_back({position, lengths[position]});
    }
    return samples;
}

std::vector<all_pairs::MatchSample> FirstSamplesOfEachMatch(
    const std::vector<all_pairs::MatchSample>& samples) {
    std::vector<all_pairs::MatchSample> first;
    std::uint64_t lastEnd = ~std::uint64_t{0};
    for (const all_pairs::MatchSample& sample : samples) {
        // Samples inside one match share its end: position 100 with length 50 and position 120
        // with length 30 both end at 150, so only the first is kept.
        const std::uint64_t end = std::uint64_t{sample.position} + sample.length;
        if (end != lastEnd) first.push_back(sample);
        lastEnd = end;
    }
    return first;
}

std::vector<Anchor> AnchorsOf(const std::vector<all_pairs::MatchSample>& first, const Text& a,
                              const SearchedText& b) {
    std::vector<Anchor> anchors;
    // Start of each strand in the searched text.
    const std::uint32_t strandStart[2] = {0, b.forward + 1};
    for (const all_pairs::MatchSample& sample : first) {
        const unsigned char* match = a.data + sample.position;
        Anchor anchor;
        anchor.aStart = sample.position;
        anchor.length = sample.length;
        bool found = false;
        if (!anchors.empty()) {
            const Anchor& last = anchors.back();
            // Tries the diagonal of the last anchor first: after an anchor at 1000 in A and 5000
            // in B, a sample at 1300 is expected at 5300. A hit saves the binary search and, among
            // several copies in B, prefers the one in line.
            const std::int64_t at = std::int64_t{last.bStart} + sample.position - last.aStart;
            const std::int64_t strandEnd =
                last.strand != 0 ? std::int64_t{b.size} - strandStart[1] : b.forward;
            // The bounds come first, so that memcmp stays within the strand.
            if (at >= 0 && at + sample.length <= strandEnd &&
                std::memcmp(b.data + strandStart[last.strand] + at, match, sample.length) == 0) {
                anchor.strand = last.strand;
                anchor.bStart = static_cast<std::uint32_t>(at);
                found = true;
            }
        }
        if (!found) {
            const std::uint32_t row = FirstRowWith(b, match, sample.length);
            if (row >= b.size) continue;
            const auto start = static_cast<std::uint32_t>(b.sa[row]);
            if (b.size - start < sample.length ||
                std::memcmp(b.data + start, match, sample.length) != 0)
                continue;
            anchor.strand = start > b.forward ? 1 : 0;
            // bStart counts from the start of its own strand: with b.forward 1000, a hit at 1205
            // is strand 1, position 204.
            anchor.bStart = start - strandStart[anchor.strand];
        }
        anchors.push_back(anchor);
    }
    return anchors;
}

}  // namespace models
