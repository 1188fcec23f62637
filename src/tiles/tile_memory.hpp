// Velmor's own estimate of the most memory a tile run (or a whole run, as the one tile of one
// block) holds at once, for sizing the jobs of a workflow and their --memory.
#ifndef VELMOR_TILES_TILE_MEMORY_HPP
#define VELMOR_TILES_TILE_MEMORY_HPP

#include <cstdint>
#include <vector>

#include "all_pairs/block_plan.hpp"
#include "tiles/block_split.hpp"

// What the run does besides holding its texts, as far as memory goes.
struct TileWork {
    all_pairs::Output output = all_pairs::Output::kTotals;  // what the engine keeps
    bool suffixArrays = false;        // the models keep each text's suffix array
    std::uint64_t cellBytes = 0;      // kept for every cell measured until its pair is done
    std::uint32_t extraMatrices = 0;  // whole-list matrices beyond the two (fractions, replicates)
    std::uint64_t threadBytesPerLetter = 0;  // each thread's work on a pair, per letter of A
};

// A tile run keeps the clean texts of its two blocks and measures them in one index of the
// all-pairs engine (the bytes its block plan counts for them, for work.output), besides both
// matrices of the whole list, the engine's table of totals and what work adds. Sizes are those
// of the input files, which bound their clean texts to within a byte. With bothStrands
// (--both-strands) each text is kept and indexed with its reverse strand, twice its size.
std::uint64_t TilePeakBytes(const std::vector<std::uint64_t>& sizes, const CBlockSplit& split,
                            std::uint32_t i, std::uint32_t j, const TileWork& work,
                            unsigned threads, bool bothStrands);

#endif
