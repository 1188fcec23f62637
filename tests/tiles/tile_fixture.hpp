// Tiles of a made-up run, for the format and merge tests: a list, its split, and cell values
// that differ from cell to cell in every bit that matters; and the texts of tile files.
#ifndef VELMOR_TESTS_TILES_TILE_FIXTURE_HPP
#define VELMOR_TESTS_TILES_TILE_FIXTURE_HPP

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tiles/block_split.hpp"
#include "tiles/checksum.hpp"
#include "tiles/tile_file.hpp"

namespace tiles_test {

struct MadeUpRun {
    std::vector<std::string> names{"a.fa", "dir/b.fa", "c d.fa", "a.fa", "e.fasta"};
    std::vector<std::uint64_t> sizes{40, 10, 10, 40, 25};
    std::uint32_t blocks = 3;
    CellOptions options = CellOptionsOf(gengetopt_args_info{});

    static double Distance(std::uint32_t row, std::uint32_t column) {
        return row == column ? 0.0 : std::sqrt(2.0 + row) / (3.0 + column);
    }
    static double Acs(std::uint32_t row, std::uint32_t column) {
        return row == column ? 0.0 : std::exp(-1.0 * row - 0.1 * column);
    }

    TileFile Tile(std::uint32_t i, std::uint32_t j) const {
        TileFile tile;
        tile.blocks = blocks;
        tile.i = i;
        tile.j = j;
        tile.options = options;
        const CBlockSplit split(sizes, blocks);
        for (std::uint32_t p = 0; p < names.size(); ++p) {
            TileSequence s;
            s.name = names[p];
            s.inputSize = sizes[p];
            const std::uint32_t block = split.BlockOf(p);
            s.hasClean = block == i || block == j;
            s.cleanSize = s.hasClean ? sizes[p] - 5 : 0;
            s.checksum = s.hasClean ? 0x0123456789abcdefull ^ (sizes[p] * 977) : 0;
            tile.sequences.push_back(s);
        }
        for (std::uint32_t row = 0; row < names.size(); ++row) {
            for (std::uint32_t column = 0; column < names.size(); ++column) {
                if (split.TileHolds(i, j, row, column)) {
                    TileCell cell;
                    cell.row = row;
                    cell.column = column;
                    cell.distance = Distance(row, column);
                    cell.acs = Acs(row, column);
                    tile.cells.push_back(cell);
                }
            }
        }
        return tile;
    }

    // Every tile, written and read back, under names "i-j.tile".
    std::vector<std::pair<std::string, TileFile>> AllTiles() const {
        std::vector<std::pair<std::string, TileFile>> tiles;
        for (std::uint32_t i = 0; i < blocks; ++i) {
            for (std::uint32_t j = i; j < blocks; ++j) {
                tiles.emplace_back(std::to_string(i) + "-" + std::to_string(j) + ".tile",
                                   Tile(i, j));
            }
        }
        return tiles;
    }
};

inline std::string Text(const TileFile& tile) {
    std::ostringstream out;
    WriteTile(out, tile);
    return out.str();
}

inline TileFile Parse(const std::string& text, const std::string& name = "t.tile") {
    return ReadTile(text, name);
}

// text with its last line replaced by the checksum of the lines before it: an edited tile as a
// writer that knows the format would seal it.
inline std::string Resealed(const std::string& text) {
    const std::size_t last =
        text.size() < 2 ? std::string::npos : text.rfind('\n', text.size() - 2);
    const std::string content = last == std::string::npos ? "" : text.substr(0, last + 1);
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(ChecksumOfBytes(
                      reinterpret_cast<const unsigned char*>(content.data()), content.size())));
    return content + "checksum " + digits + "\n";
}

}  // namespace tiles_test

#endif
