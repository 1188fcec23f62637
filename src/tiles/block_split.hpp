// The split of a run's list into K consecutive blocks of about equal total length, on which tiles
// are built. It depends only on the sizes it is given (those of the input files as stored), so
// every job of a tiled run computes the same split without reading any text first.
#ifndef VELMOR_TILES_BLOCK_SPLIT_HPP
#define VELMOR_TILES_BLOCK_SPLIT_HPP

#include <cstdint>
#include <vector>

class CBlockSplit {
  public:
    // Splits sizes.size() sequences into blocks (1 <= blocks <= sizes.size()) non-empty runs of
    // consecutive sequences: each boundary is the one whose total before it lies nearest to its
    // share of the whole, the earlier one on a tie.
    CBlockSplit(const std::vector<std::uint64_t>& sizes, std::uint32_t blocks);

    std::uint32_t Blocks() const { return static_cast<std::uint32_t>(m_starts.size() - 1); }
    // Block b holds sequences Begin(b) .. End(b) - 1.
    std::uint32_t Begin(std::uint32_t block) const { return m_starts[block]; }
    std::uint32_t End(std::uint32_t block) const { return m_starts[block + 1]; }
    std::uint32_t BlockOf(std::uint32_t sequence) const;
    // Sum of the sizes of block b's sequences.
    std::uint64_t Length(std::uint32_t block) const { return m_lengths[block]; }

    // Whether tile (i, j), i <= j, holds cell [row][column]: rows in block i and columns in
    // block j, or rows in j and columns in i.
    bool TileHolds(std::uint32_t i, std::uint32_t j, std::uint32_t row, std::uint32_t column) const;

  private:
    std::vector<std::uint32_t> m_starts;   // first sequence of each block, then the count
    std::vector<std::uint64_t> m_lengths;  // total size of each block
};

// The smallest number of blocks whose split keeps every block's total within limit; 0 when no
// split does (a single sequence is longer than limit).
std::uint32_t SmallestFittingBlocks(const std::vector<std::uint64_t>& sizes, std::uint64_t limit);

#endif
