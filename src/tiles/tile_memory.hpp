// Velmor's own estimate of the most memory a tile run (or a whole run, as the one tile of one
// block) holds at once, for sizing the jobs of a workflow and their --memory.
#ifndef VELMOR_TILES_TILE_MEMORY_HPP
#define VELMOR_TILES_TILE_MEMORY_HPP

#include <cstdint>
#include <vector>

#include "tiles/block_split.hpp"

// A tile run keeps the clean texts of its two blocks and measures them in one index of the
// all-pairs engine (the bytes its block plan counts for them, with match lengths kept per
// position when lengths is true: non-overlapping or sampling mode), besides both matrices of
// the whole list and the engine's table of totals. Sizes are those of the input files, which
// bound their clean texts to within a byte. With bothStrands (--both-strands) each text is
// kept and indexed with its reverse strand, twice its size.
std::uint64_t TilePeakBytes(const std::vector<std::uint64_t>& sizes, const CBlockSplit& split,
                            std::uint32_t i, std::uint32_t j, bool lengths, unsigned threads,
                            bool bothStrands);

#endif
