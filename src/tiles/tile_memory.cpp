#include "tiles/tile_memory.hpp"


namespace {
constexpr std::uint64_t kBytesPerByteOfB = 12;  // text, suffix array and index, rounded up
constexpr std::uint64_t kBytesPerByteOfA = 1;
constexpr std::uint64_t kBaseBytes = 8ull << 20;  // program, buffers, output streams
constexpr std::uint64_t kMatrices = 2;             // distances and ACS lengths
}  // namespace

std::uint64_t TilePeakBytes(const std::vector<std::uint64_t>& sizes, const CBlockSplit& split,
                            std::uint32_t i, std::uint32_t j) {
    // The worst pair searches the largest text of the tile's blocks with the next largest.
    std::uint64_t largest = 0;
    std::uint64_t second = 0;
    for (std::uint32_t block : {i, j}) {
        for (std::uint32_t p = split.Begin(block); p < split.End(block); ++p) {
            if (sizes[p] > largest) {
                second = largest;
                largest = sizes[p];
            } else if (sizes[p] > second) {
                second = sizes[p];
            }
        }
        if (i == j) break;
    }
    const std::uint64_t count = sizes.size();
    return kBaseBytes + kMatrices * count * count * sizeof(double) +
           kBytesPerByteOfB * largest + kBytesPerByteOfA * second;
}
