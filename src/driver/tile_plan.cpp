/*
 * Decides which cells a run has to compute and refuses splits that cannot work. PlanTiles builds
 * the plan: it loads the tile to extend, makes the split, checks its blocks, notes the chosen
 * tile, and for a dry run prints estimates instead. The finished plan then answers questions in
 * two coordinate systems: Wanted and Members speak of list positions, while Cells describes the
 * selection among the members. After an extending run has measured its new cells, CheckKeptTexts
 * compares the old texts and FillKeptCells puts the old results into the matrices.
 */
#include "driver/tile_plan.hpp"

#include <iostream>

#include "driver/measure_models.hpp"
#include "driver/tile_output.hpp"
#include "suffix_array/sa_index.hpp"
#include "tiles/cell_options.hpp"
#include "tiles/input_files.hpp"
#include "tiles/tile_extension.hpp"
#include "tiles/tile_file.hpp"
#include "tiles/tile_memory.hpp"

namespace {

constexpr std::uint64_t kMebibyte = 1 << 20;

// The files whose sizes decide the split: the inputs, or with --clean-override the clean files
// used as they are.
std::vector<std::string> StoredInputs(const std::vector<std::string>& files,
                                      const RunSettings& settings, const CDerivedNames& names) {
    if (!settings.cleanOverride) return files;
    std::vector<std::string> clean;
    for (const std::string& file : files) clean.push_back(names.CleanFile(file));
    return clean;
}

std::string TileLine(const std::vector<std::uint64_t>& sizes, const CBlockSplit& split,
                     std::uint32_t i, std::uint32_t j, const RunSettings& settings) {
    std::uint64_t count = split.End(i) - split.Begin(i);
    std::uint64_t bytes = split.Length(i);
    // A tile off the diagonal compares two different blocks, so the sequences and bytes of both
    // count; on the diagonal the one block counts once.
    if (i != j) {
        count += split.End(j) - split.Begin(j);
        bytes += split.Length(j);
    }
    const std::uint64_t peak = TilePeakBytes(sizes, split, i, j, WorkOf(settings), settings.threads,
                                             settings.form.bothStrands);
    // Bytes are rounded up to whole MiB: a peak of 1048577 is shown as 2 MiB, while 1048576 is 1.
    return "tile " + std::to_string(i) + "," + std::to_string(j) + ": " + std::to_string(count) +
           " sequences, " + std::to_string(bytes) + " bytes of input, at most " +
           std::to_string(peak) + " bytes of memory (" +
           std::to_string((peak + kMebibyte - 1) / kMebibyte) + " MiB)";
}

}  // namespace

bool CTilePlan::Wanted(std::uint32_t i, std::uint32_t j) const {
    // A cell is computed when at least one of its sequences is new. With 3 kept sequences, cell
    // (2, 4) is wanted and cell (1, 2) is not.
    if (m_kept != nullptr) return i >= KeptCount() || j >= KeptCount();
    if (m_tileI < 0) return true;
    return m_split->TileHolds(static_cast<std::uint32_t>(m_tileI),
                              static_cast<std::uint32_t>(m_tileJ), i, j);
}

std::vector<std::uint32_t> CTilePlan::Members(std::uint32_t count) const {
    std::vector<std::uint32_t> members;
    for (std::uint32_t p = 0; p < count; ++p) {
        // The split is consulted only for a tile, since a plain run has none and m_split is null
        // there.
        const auto block = m_tileI < 0 ? 0 : static_cast<std::int32_t>(m_split->BlockOf(p));
        // Positions are appended in ascending order, which Cells relies on when it takes the first
        // members for block I.
        if (m_tileI < 0 || block == m_tileI || block == m_tileJ) members.push_back(p);
    }
    return members;
}

all_pairs::CellSelection CTilePlan::Cells(const std::vector<std::uint32_t>& members) const {
    all_pairs::CellSelection cells;
    if (m_kept != nullptr) {
        // Every member is a list position here: the kept ones first.
        cells.split = KeptCount();
        // Only the cells among the kept sequences are switched off; those among the new ones are
        // still measured.
        cells.withinFirst = false;
    } else if (IsTile() && m_tileI != m_tileJ) {
        // The members of block I come first; only cells between the two blocks are the tile's.
        for (const std::uint32_t p : members)
            if (m_split->BlockOf(p) == static_cast<std::uint32_t>(m_tileI)) ++cells.split;
        cells.withinFirst = cells.withinSecond = false;
    }
    return cells;
}

std::uint32_t CTilePlan::KeptCount() const {
    // Being 0 without a kept tile, it makes the loop of CheckKeptTexts do nothing, so that call
    // needs no test of its own.
    return m_kept == nullptr ? 0 : static_cast<std::uint32_t>(m_kept->sequences.size());
}

void CTilePlan::CheckKeptTexts(const std::vector<RunMatrices::MatchedText>& texts) const {
    for (std::uint32_t p = 0; p < KeptCount(); ++p)
        if (texts[p].read)
            CheckKeptText(*m_kept, m_keptName, p, texts[p].length, texts[p].checksum);
}

void CTilePlan::FillKeptCells(RunMatrices& matrices) const {
    if (m_kept == nullptr) return;
    // A cell's row and column in the kept tile serve directly as positions in the new list, which
    // holds because the kept sequences come first and in the same order.
    for (const TileCell& cell : m_kept->cells) {
        matrices.distances[cell.row][cell.column] = cell.distance;
        matrices.acsLengths[cell.row][cell.column] = cell.acs;
        if (matrices.fractions.Size() != 0)
            matrices.fractions[cell.row][cell.column] = cell.fraction;
        // The count comes from the matrices, so each kept cell must hold at least that many
        // replicates.
        for (std::size_t r = 0; r < matrices.replicates.size(); ++r)
            matrices.replicates[r][cell.row][cell.column] = cell.replicates[r];
    }
}

CTilePlan PlanTiles(const gengetopt_args_info& options, const RunSettings& settings,
                    const std::vector<std::string>& files, const CDerivedNames& names,
                    bool* finished) {
    CTilePlan plan;
    *finished = false;
    // Done before the early return below, because an extending run needs its kept tile without
    // --blocks or --dry-run.
    if (!settings.extendsTile.empty()) {
        plan.m_keptName = settings.extendsTile;
        plan.m_kept = std::make_shared<const TileFile>(
            ReadKeptTile(settings.extendsTile, files, KeptCellOptions(options, settings)));
    }
    // One block over the whole list, so that WriteKeptTile can store every cell as tile (0, 0).
    if (!settings.keptTile.empty()) {
        plan.m_inputSizes = StoredSizes(StoredInputs(files, settings, names));
        plan.m_split = std::make_shared<const CBlockSplit>(plan.m_inputSizes, 1);
    }
    if (options.blocks_given == 0 && options.dry_run_given == 0) return plan;
    const std::uint32_t blocks = options.blocks_given != 0 ? options.blocks_arg : 1;
    const auto count = static_cast<std::uint32_t>(files.size());
    // Only a dry run without --blocks gets here with an empty list; when --blocks is given, the
    // comparison below reports the mismatch instead.
    if (count == 0 && options.blocks_given == 0) {
        *finished = true;  // a dry run over no sequences
        return plan;
    }
    if (blocks > count) {
        throw CTileError("--blocks=" + std::to_string(blocks) + " asks for more blocks than the " +
                         std::to_string(count) + " sequences of the list.");
    }
    plan.m_inputSizes = StoredSizes(StoredInputs(files, settings, names));
    plan.m_split = std::make_shared<const CBlockSplit>(plan.m_inputSizes, blocks);
    const CBlockSplit& split = *plan.m_split;
    // Block lengths are checked only for a split that was asked for; a dry run without --blocks
    // still prints its estimate for a list too long for one index.
    if (options.blocks_given != 0) {
        for (std::uint32_t b = 0; b < blocks; ++b) {
            if (split.Length(b) <= longest_text) continue;
            const std::uint32_t fitting = SmallestFittingBlocks(plan.m_inputSizes, longest_text);
            const std::string text = "block " + std::to_string(b) + " holds " +
                                     std::to_string(split.Length(b)) +
                                     " bytes of input, more than one index takes (" +
                                     std::to_string(longest_text) + "); ";
            // A result of 0 means that no number of blocks fits, so the message blames a single
            // sequence instead of suggesting a value.
            if (fitting == 0) throw CTileError(text + "some sequence alone is longer than that.");
            throw CTileError(text + "--blocks=" + std::to_string(fitting) +
                             " is the smallest number of blocks that fits.");
        }
    }
    if (options.tile_given != 0) {
        plan.m_tileI = options.tile_i_arg;
        plan.m_tileJ = options.tile_j_arg;
    }
    if (options.dry_run_given == 0) return plan;
    for (std::uint32_t i = 0; i < blocks; ++i) {
        // Starting at i names each pair of blocks once: 3 blocks give the 6 tiles (0,0), (0,1),
        // (0,2), (1,1), (1,2) and (2,2).
        for (std::uint32_t j = i; j < blocks; ++j) {
            // With --tile the dry run prints the line of the chosen tile alone.
            if (plan.IsTile() && (static_cast<std::uint32_t>(options.tile_i_arg) != i ||
                                  static_cast<std::uint32_t>(options.tile_j_arg) != j))
                continue;
            std::cout << TileLine(plan.m_inputSizes, split, i, j, settings) << "\n";
        }
    }
    std::cout.flush();
    *finished = true;
    return plan;
}
