// Which cells a run computes: every one, or with --tile those of one tile of the split that
// --blocks makes of the list; and, with --dry-run, each tile's memory estimate instead.
#ifndef VELMOR_DRIVER_TILE_PLAN_HPP
#define VELMOR_DRIVER_TILE_PLAN_HPP

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "all_pairs/columns.hpp"
#include "cmdline/cmdline.h"
#include "derived_files/derived_file_names.hpp"
#include "driver/run_matrices.hpp"
#include "driver/run_settings.hpp"
#include "tiles/block_split.hpp"
#include "tiles/tile_file.hpp"

class CTilePlan {
  public:
    // Whether cell (i, j) is computed.
    bool Wanted(std::uint32_t i, std::uint32_t j) const;
    // List positions whose texts the run measures: every one, or those of the tile's blocks.
    std::vector<std::uint32_t> Members(std::uint32_t count) const;
    bool IsTile() const { return m_tileI >= 0; }
    // The cells the engine measures among members (the list positions of its columns).
    all_pairs::CellSelection Cells(const std::vector<std::uint32_t>& members) const;
    // With --blocks, or a tile to keep: the split and the sizes it was made from.
    const CBlockSplit& Split() const { return *m_split; }
    const std::vector<std::uint64_t>& InputSizes() const { return m_inputSizes; }

    // With --extends: the kept tile, whose sequences come first in the list and whose cells
    // between them are not computed again.
    bool Extends() const { return m_kept != nullptr; }
    std::uint32_t KeptCount() const;
    // Throws CTileError when a kept sequence's clean text, as the run read it, is another.
    void CheckKeptTexts(const std::vector<RunMatrices::MatchedText>& texts) const;
    // The kept cells into matrices, which hold the list's size.
    void FillKeptCells(RunMatrices& matrices) const;

  private:
    friend CTilePlan PlanTiles(const gengetopt_args_info&, const RunSettings&,
                               const std::vector<std::string>&, const CDerivedNames&, bool*);
    std::vector<std::uint64_t> m_inputSizes;
    std::shared_ptr<const CBlockSplit> m_split;
    std::int32_t m_tileI = -1;  // with --tile: its blocks I and J; -1 without
    std::int32_t m_tileJ = -1;
    std::shared_ptr<const TileFile> m_kept;
    std::string m_keptName;
};

// The plan of the options over the list. With --dry-run it prints the memory estimates and sets
// *finished: the run is over. A split that cannot be made throws CTileError.
CTilePlan PlanTiles(const gengetopt_args_info& options, const RunSettings& settings,
                    const std::vector<std::string>& files, const CDerivedNames& names,
                    bool* finished);

#endif
