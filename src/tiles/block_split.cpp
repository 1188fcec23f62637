#include "tiles/block_split.hpp"

#include <algorithm>

namespace {

using Wide = unsigned __int128;  // K x a total of sizes: beyond 64 bits for large sets

// How far a boundary with total `before` before it lies from share b / K of the whole, scaled
// by K so that it stays an exact integer.
Wide Distance(std::uint64_t before, std::uint32_t share, std::uint32_t blocks,
              std::uint64_t total) {
    const Wide here = static_cast<Wide>(before) * blocks;
    const Wide target = static_cast<Wide>(total) * share;
    return here > target ? here - target : target - here;
}

}  // namespace

CBlockSplit::CBlockSplit(const std::vector<std::uint64_t>& sizes, std::uint32_t blocks) {
    const auto count = static_cast<std::uint32_t>(sizes.size());
    std::vector<std::uint64_t> before(count + 1, 0);  // before[e]: total of sequences 0 .. e-1
    for (std::uint32_t k = 0; k < count; ++k) before[k + 1] = before[k] + sizes[k];
    const std::uint64_t total = before[count];

    m_starts.push_back(0);
    std::uint32_t boundary = 0;
    for (std::uint32_t share = 1; share < blocks; ++share) {
        // Every block keeps at least one sequence, those after this boundary included. Zero
        // sizes make runs of equal totals, so the search goes on through ties until it has
        // passed the target; the earliest of the nearest boundaries wins.
        const std::uint32_t first = boundary + 1;
        const std::uint32_t last = count - (blocks - share);
        boundary = first;
        Wide nearest = Distance(before[first], share, blocks, total);
        for (std::uint32_t e = first + 1; e <= last; ++e) {
            const Wide distance = Distance(before[e], share, blocks, total);
            if (distance < nearest) {
                boundary = e;
                nearest = distance;
            } else if (static_cast<Wide>(before[e]) * blocks >= static_cast<Wide>(total) * share) {
                break;
            }
        }
        m_starts.push_back(boundary);
    }
    m_starts.push_back(count);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        m_lengths.push_back(before[m_starts[b + 1]] - before[m_starts[b]]);
    }
}

std::uint32_t CBlockSplit::BlockOf(std::uint32_t sequence) const {
    const auto after = std::upper_bound(m_starts.begin() + 1, m_starts.end() - 1, sequence);
    return static_cast<std::uint32_t>(after - m_starts.begin() - 1);
}

bool CBlockSplit::TileHolds(std::uint32_t i, std::uint32_t j, std::uint32_t row,
                            std::uint32_t column) const {
    const std::uint32_t rowBlock = BlockOf(row);
    const std::uint32_t columnBlock = BlockOf(column);
    return (rowBlock == i && columnBlock == j) || (rowBlock == j && columnBlock == i);
}

std::uint32_t SmallestFittingBlocks(const std::vector<std::uint64_t>& sizes, std::uint64_t limit) {
    const auto count = static_cast<std::uint32_t>(sizes.size());
    if (count == 0) return 1;
    if (*std::max_element(sizes.begin(), sizes.end()) > limit) return 0;
    // Fewer blocks than total / limit cannot fit, so the search starts there.
    Wide total = 0;
    for (std::uint64_t size : sizes) total += size;
    const auto least = static_cast<std::uint32_t>(
        std::min<Wide>(count, std::max<Wide>(1, (total + limit - 1) / std::max<Wide>(limit, 1))));
    for (std::uint32_t blocks = least; blocks <= count; ++blocks) {
        const CBlockSplit split(sizes, blocks);
        bool fits = true;
        for (std::uint32_t b = 0; b < blocks && fits; ++b) fits = split.Length(b) <= limit;
        if (fits) return blocks;
    }
    return count;  // one sequence per block always fits once each one does
}
