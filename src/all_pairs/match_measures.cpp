#include "all_pairs/match_measures.hpp"

#include <algorithm>

namespace all_pairs {

std::uint64_t WindowTotal(const MatchLengths& lengths, std::uint32_t start, std::uint32_t length) {
    std::uint64_t total = 0;
    const std::uint32_t end = start + length;
    for (std::uint32_t p = start; p < end; ++p) total += std::min(lengths[p], end - p);
    return total;
}

std::uint64_t WindowPieces(const MatchLengths& lengths, std::uint32_t start, std::uint32_t length) {
    std::uint64_t pieces = 0;
    const std::uint64_t end = std::uint64_t{start} + length;
    for (std::uint64_t p = start; p <= end; ++pieces) {
        const std::uint64_t k =
            p == end ? 0 : std::min<std::uint64_t>(lengths[static_cast<std::uint32_t>(p)], end - p);
        p += k > 0 ? k : 1;
    }
    return pieces;
}

}  // namespace all_pairs
