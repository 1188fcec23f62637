// Velmor's own estimate of the most memory a tile run (or a whole run, as the one tile of one
// block) holds at once, for sizing the jobs of a workflow.
#ifndef VELMOR_TILES_TILE_MEMORY_HPP
#define VELMOR_TILES_TILE_MEMORY_HPP

#include <cstdint>
#include <vector>

#include "tiles/block_split.hpp"

// Per pair the run holds text A, text B, B's suffix array (4 bytes a byte), and B's matching
// index (about 6.1 bytes a byte) or, while B's suffix array is built, its construction (about
// 7 bytes a byte); both matrices are held for the whole list. Sizes are those of the input
// files, which bound their clean texts to within a byte a record.
std::uint64_t TilePeakBytes(const std::vector<std::uint64_t>& sizes, const CBlockSplit& split,
                            std::uint32_t i, std::uint32_t j);

#endif
