// Tiled runs: the split into blocks, the dry run's memory estimates, the tile file of one tile
// and the merge of tile files into the whole matrices.
#include <iostream>
#include <sstream>

#include "atomic_file/user_output_file.hpp"
#include "derived_files/derived_file_names.hpp"
#include "driver/matrix_generator.hpp"
#include "suffix_array/make_sa.hpp"
#include "threads/thread_cap.hpp"
#include "tiles/cell_options.hpp"
#include "tiles/input_files.hpp"
#include "tiles/tile_file.hpp"
#include "tiles/tile_memory.hpp"
#include "tiles/tile_merge.hpp"
#include "tiles/tile_options.hpp"

namespace {

// Adding this minus one before dividing by it rounds a byte count up to whole MiB.
constexpr std::uint64_t kMebibyte = 1 << 20;

// The files whose sizes decide the split: the inputs, or with --clean-override the clean files
// used as they are.
std::vector<std::string> StoredInputs(const std::vector<std::string>& names,
                                      const gengetopt_args_info& options) {
    if (options.clean_override_given == 0) return names;
    std::vector<std::string> clean;
    for (const std::string& name : names) clean.push_back(velmor::CleanFileName(name));
    return clean;
}

std::string TileLine(const std::vector<std::uint64_t>& sizes, const CBlockSplit& split,
                     std::uint32_t i, std::uint32_t j, const gengetopt_args_info& options) {
    // A tile off the diagonal takes in two blocks, so their sequences and bytes are added; on the
    // diagonal the one block must count only once. With blocks of 3 and 4 sequences, tile 0,1
    // reports 7 and tile 0,0 reports 3.
    std::uint64_t count = split.End(i) - split.Begin(i);
    std::uint64_t bytes = split.Length(i);
    if (i != j) {
        count += split.End(j) - split.Begin(j);
        bytes += split.Length(j);
    }
    // Match lengths are kept per position without overlap and in sampling mode.
    const bool lengths = options.no_overlap_given != 0 || options.samples_given != 0;
    // The thread count the engine sizes its sweeps for: the cap that --threads set.
    const unsigned threads = velmor::ThreadCap();
    const bool bothStrands = options.both_strands_given != 0;
    const std::uint64_t peak = TilePeakBytes(sizes, split, i, j, lengths, threads, bothStrands);
    // The MiB figure is rounded up so that it does not understate the peak: 1048576 bytes print as
    // 1 MiB, 1048577 as 2.
    return "tile " + std::to_string(i) + "," + std::to_string(j) + ": " + std::to_string(count) +
           " sequences, " + std::to_string(bytes) + " bytes of input, at most " +
           std::to_string(peak) + " bytes of memory (" +
           std::to_string((peak + kMebibyte - 1) / kMebibyte) + " MiB)";
}

}  // namespace

// Returns true when a dry run has been answered in full, false when there are still cells to
// compute. A split that cannot be used throws CTileError before any line is printed. WriteTileFile
// reads m_split and m_inputSizes, so this has to come first with --blocks given.
bool CMatrixGenerator::PlanTiles(gengetopt_args_info& options) {
    // A run with neither option leaves here without a split; CellWanted and MeasuredSequences cope
    // with that because they look at m_split only once m_tileI is not negative.
    if (options.blocks_given == 0 && options.dry_run_given == 0) return false;
    // A dry run without --blocks is estimated as one block holding every sequence, which gives the
    // single tile 0,0.
    const std::uint32_t blocks = options.blocks_given != 0 ? options.blocks_arg : 1;
    if (m_count == 0 && options.blocks_given == 0) return true;  // a dry run over no sequences
    if (blocks > static_cast<std::uint32_t>(m_count)) {
        throw CTileError("--blocks=" + std::to_string(blocks) + " asks for more blocks than the " +
                         std::to_string(m_count) + " sequences of the list.");
    }
    m_inputSizes = StoredSizes(StoredInputs(m_sequenceFiles, options));
    m_split = std::make_unique<CBlockSplit>(m_inputSizes, blocks);
    // Only a split that was asked for is refused for its length; a plain dry run still prints its
    // estimate for input longer than one index takes.
    if (options.blocks_given != 0) {
        for (std::uint32_t b = 0; b < blocks; ++b) {
            if (m_split->Length(b) <= longest_text) continue;
            const std::uint32_t fitting = SmallestFittingBlocks(m_inputSizes, longest_text);
            const std::string text = "block " + std::to_string(b) + " holds " +
                                     std::to_string(m_split->Length(b)) +
                                     " bytes of input, more than one index takes (" +
                                     std::to_string(longest_text) + "); ";
            // Zero means that no number of blocks helps, since a block holds at least one whole
            // sequence.
            if (fitting == 0) {
                throw CTileError(text + "some sequence alone is longer than that.");
            }
            throw CTileError(text + "--blocks=" + std::to_string(fitting) +
                             " is the smallest number of blocks that fits.");
        }
    }
    // From here on a tile is chosen: these two members narrow CellWanted and MeasuredSequences to
    // its blocks.
    if (options.tile_given != 0) {
        m_tileI = options.tile_i_arg;
        m_tileJ = options.tile_j_arg;
    }
    if (options.dry_run_given == 0) return false;
    for (std::uint32_t i = 0; i < blocks; ++i) {
        // Starting at i names each pair of blocks once: 3 blocks give the 6 tiles 0,0 0,1 0,2 1,1
        // 1,2 and 2,2.
        for (std::uint32_t j = i; j < blocks; ++j) {
            const bool chosen = options.tile_given != 0;
            if (chosen && (static_cast<std::uint32_t>(options.tile_i_arg) != i ||
                           static_cast<std::uint32_t>(options.tile_j_arg) != j)) {
                continue;
            }
            std::cout << TileLine(m_inputSizes, *m_split, i, j, options) << "\n";
        }
    }
    std::cout.flush();
    return true;
}

// A negative m_tileI stands for no chosen tile, so every cell is wanted; otherwise the split
// decides from the blocks that row and column fall in.
bool CMatrixGenerator::CellWanted(std::int32_t i, std::int32_t j) const {
    if (m_tileI < 0) return true;
    return m_split->TileHolds(static_cast<std::uint32_t>(m_tileI),
                              static_cast<std::uint32_t>(m_tileJ), static_cast<std::uint32_t>(i),
                              static_cast<std::uint32_t>(j));
}

// Positions come out in ascending list order, each once, even for a diagonal tile where both block
// tests match. With 3 blocks, tile 0,2 leaves out just the sequences of block 1.
std::vector<std::uint32_t> CMatrixGenerator::MeasuredSequences() const {
    std::vector<std::uint32_t> members;
    for (std::int32_t p = 0; p < m_count; ++p) {
        const auto block = m_tileI < 0 ? 0 : static_cast<std::int32_t>(m_split->BlockOf(p));
        if (m_tileI < 0 || block == m_tileI || block == m_tileJ) {
            members.push_back(static_cast<std::uint32_t>(p));
        }
    }
    return members;
}

void CMatrixGenerator::WriteTileFile(gengetopt_args_info& options) {
    const auto i = static_cast<std::uint32_t>(options.tile_i_arg);
    const auto j = static_cast<std::uint32_t>(options.tile_j_arg);
    TileFile tile;
    tile.blocks = m_split->Blocks();
    tile.i = i;
    tile.j = j;
    tile.options = CellOptionsOf(options);
    // Every sequence of the list is recorded with its name and input size, also those outside this
    // tile.
    for (std::int32_t p = 0; p < m_count; ++p) {
        TileSequence sequence;
        sequence.name = m_sequenceFiles[p];
        // Thrown before the output file is opened, so an earlier tile file stays as it was.
        if (sequence.name.find('\n') != std::string::npos) {
            throw CTileError("a tile file cannot name " + sequence.name + ": it holds a line end.");
        }
        sequence.inputSize = m_inputSizes[p];
        const std::uint32_t block = m_split->BlockOf(static_cast<std::uint32_t>(p));
        // Only the clean files of the tile's own blocks are summed; for the others the clean
        // fields keep their defaults.
        if (block == i || block == j) {
            sequence.hasClean = ChecksumOfFile(velmor::CleanFileName(m_sequenceFiles[p]),
                                               &sequence.cleanSize, &sequence.checksum);
        }
        tile.sequences.push_back(sequence);
    }
    // The whole grid is walked, not one triangle, so cells are stored row by row and CellWanted
    // alone decides which belong to the tile.
    for (std::int32_t row = 0; row < m_count; ++row) {
        for (std::int32_t column = 0; column < m_count; ++column) {
            if (!CellWanted(row, column)) continue;
            tile.cells.push_back({static_cast<std::uint32_t>(row),
                                  static_cast<std::uint32_t>(column), m_distanceMatrix[row][column],
                                  m_acsMatrix[row][column]});
        }
    }

    // Through the writer of result files: a workflow never takes a half-written tile for a
    // finished one, and a failed run leaves an earlier tile file whole.
    const std::string name = TileFileName(options);
    // The text is complete in memory before the output is opened, so an error while collecting it
    // cannot touch the file.
    std::ostringstream text;
    WriteTile(text, tile);
    // A tile file is an output like a matrix file: the same messages and status when it fails.
    velmor::UserOutputFile file(name);
    if (!file.Open()) {
        std::cout << "CMatrixGenerator: Encountring problem opening output file: " << name << "."
                  << std::endl;
        // This throws a string literal, not a CTileError: a handler must catch const char* to see
        // it.
        throw " problem openning output file";
    }
    // Commit is reached only after a full write; a failure of either one ends in the same message.
    if (!file.Write(text.str()) || !file.Commit()) {
        std::cout << "CMatrixGenerator: Encountring problem writing output file: " << name << "."
                  << std::endl;
        throw " problem writing output file";
    }
}

// Here the positional arguments are tile files, not sequences. The sequence list is optional, and
// without one MergeTiles gets a null pointer in its place.
void CMatrixGenerator::MergeTileFiles(gengetopt_args_info& options) {
    std::vector<std::string> list;
    if (options.arg_file_given != 0) {
        ReadArgFile(options);
        list = m_sequenceFiles;
    }
    std::vector<std::string> files(options.inputs, options.inputs + options.inputs_num);
    const auto tiles = ReadTileFiles(files);
    // Merging ends before the matrices are resized, so tiles that are refused by an exception
    // leave both matrices as they were.
    const MergedMatrices merged =
        MergeTiles(tiles, options.arg_file_given != 0 ? &list : nullptr, CellOptionsOf(options));
    // The merged names replace whatever list was read, and the count follows from them, so names,
    // count and matrix sizes agree.
    m_sequenceFiles = merged.names;
    m_count = static_cast<std::int32_t>(m_sequenceFiles.size());
    const auto count = static_cast<std::uint32_t>(m_count);
    m_distanceMatrix.Resize(count);
    m_acsMatrix.Resize(count);
    // The merged values lie row after row in one flat array: with 3 sequences, row 2 and column 1
    // is entry 2 * 3 + 1 = 7.
    for (std::uint32_t row = 0; row < count; ++row) {
        for (std::uint32_t column = 0; column < count; ++column) {
            m_distanceMatrix[row][column] = merged.distances[row * count + column];
            m_acsMatrix[row][column] = merged.acsLengths[row * count + column];
        }
    }
}
