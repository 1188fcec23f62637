/*
 * Adds up the bytes a tile run is reckoned to hold at once. One pass over the tile's blocks
 * gathers the joined size of their texts, the longest text and the number of rows; the final sum
 * weighs these with the costs per cell, per letter and per thread that work gives.
 */
#include "tiles/tile_memory.hpp"

#include <algorithm>

#include "all_pairs/block_plan.hpp"
#include "suffix_array/sa_index.hpp"

namespace {
constexpr std::uint64_t kBaseBytes = 8ull << 20;  // program, buffers, output streams
constexpr std::uint64_t kMatrices = 2;            // distances and ACS lengths
constexpr std::uint64_t kEndsPerText = 2;         // a clean text's last "#", the index's end
}  // namespace

std::uint64_t TilePeakBytes(const std::vector<std::uint64_t>& sizes, const CBlockSplit& split,
                            std::uint32_t i, std::uint32_t j, const TileWork& work,
                            unsigned threads, bool bothStrands) {
    const std::uint64_t strands = bothStrands ? 2 : 1;
    std::uint64_t texts = 0;
    std::uint64_t longest = 0;
    std::uint32_t rows = 0;
    for (std::uint32_t block : {i, j}) {
        for (std::uint32_t p = split.Begin(block); p < split.End(block); ++p) {
            // With both strands a file of 100 bytes counts 2 * (100 + 2) = 204.
            texts += strands * (sizes[p] + kEndsPerText);
            longest = std::max<std::uint64_t>(longest, sizes[p]);
            ++rows;
        }
        // A diagonal tile has a single block, which must not be counted twice.
        if (i == j) break;
    }
    // The matrices span the whole list, not just the tile's rows.
    const std::uint64_t count = sizes.size();
    const std::uint64_t cells = std::uint64_t{rows} * rows;
    return kBaseBytes + (kMatrices + work.extraMatrices) * count * count * sizeof(double) +
           cells * (sizeof(std::uint64_t) + work.cellBytes) + texts +
           (work.suffixArrays ? texts * sizeof(sa_index) : 0) +
           std::uint64_t{threads} * work.threadBytesPerLetter * longest +
           all_pairs::BlockBytes(texts, rows, work.output, threads);
}
