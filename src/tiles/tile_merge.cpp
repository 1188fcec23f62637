/*
 * Reads tile files and joins their cells into whole matrices, refusing a set that does not fit
 * together. ReadTileFiles loads them in the order given, and MergeTiles measures them against the
 * first: the list and split, the options, then the caller's own list and options, then the clean
 * texts. After that it looks for repeated and missing tiles, and last it copies the cells. The
 * order matters, as later steps index by positions that the list check has shown to exist in every
 * tile. A mismatch throws CTileError before any matrix is built.
 */
#include "tiles/tile_merge.hpp"

#include <map>

#include "tiles/tile_file_source.hpp"

namespace {

using NamedTile = std::pair<std::string, TileFile>;

std::string TileName(std::uint32_t i, std::uint32_t j) {
    return std::to_string(i) + "," + std::to_string(j);
}

std::string Describe(const TileSequence& sequence) {
    return sequence.name + " of " + std::to_string(sequence.inputSize) + " bytes";
}

// The same list of names and sizes, and the same split, as the first tile.
void CheckSameList(const NamedTile& first, const NamedTile& other) {
    const TileFile& a = first.second;
    const TileFile& b = other.second;
    const std::string where = other.first + " belongs to another list than " + first.first;
    // Equal counts come first, since the loop below reads b at every position of a.
    if (a.sequences.size() != b.sequences.size()) {
        throw CTileError(where + " (" + std::to_string(b.sequences.size()) + " sequences there, " +
                         std::to_string(a.sequences.size()) + " here).");
    }
    for (std::size_t p = 0; p < a.sequences.size(); ++p) {
        if (a.sequences[p].name != b.sequences[p].name ||
            a.sequences[p].inputSize != b.sequences[p].inputSize) {
            throw CTileError(where + " (sequence " + std::to_string(p) + " is " +
                             Describe(b.sequences[p]) + " there, " + Describe(a.sequences[p]) +
                             " here).");
        }
    }
    if (a.blocks != b.blocks) {
        throw CTileError(other.first + " splits the list into " + std::to_string(b.blocks) +
                         " blocks, " + first.first + " into " + std::to_string(a.blocks) + ".");
    }
}

}  // namespace

void CheckSameOptions(const std::string& firstName, const CellOptions& first,
                      const std::string& otherName, const CellOptions& other, bool givenOnly) {
    // The options are compared by position, so other needs an entry for each one of first, in the
    // same order.
    for (std::size_t k = 0; k < first.size(); ++k) {
        // An option left out makes no claim, so with givenOnly a merge that names no options
        // agrees with whatever the tiles were made with.
        if (givenOnly && IsAbsentOption(other[k].second)) continue;
        if (first[k].second != other[k].second) {
            throw CTileError(otherName + " was made with other options than " + firstName + " (" +
                             first[k].first + " " + other[k].second + " there, " + first[k].second +
                             " here).");
        }
    }
}

namespace {

// Every sequence's clean text the same wherever a tile used it: a tile computed from another
// version of a file (rebuilt with other content) does not belong to the others.
void CheckSameTexts(const std::vector<NamedTile>& tiles) {
    // The first tile's count serves for every tile, which holds only once CheckSameList has
    // passed. The list of tiles must not be empty either.
    const std::size_t count = tiles.front().second.sequences.size();
    for (std::size_t p = 0; p < count; ++p) {
        const NamedTile* seen = nullptr;
        for (const NamedTile& tile : tiles) {
            const TileSequence& s = tile.second.sequences[p];
            if (!s.hasClean) continue;
            // Comparing with the first tile that has this text is enough: if tiles 2 and 5 both
            // equal tile 1, they also equal each other.
            if (seen == nullptr) {
                seen = &tile;
                continue;
            }
            const TileSequence& t = seen->second.sequences[p];
            if (s.cleanSize != t.cleanSize || s.checksum != t.checksum) {
                throw CTileError(tile.first + " was computed from another clean text of " + s.name +
                                 " than " + seen->first + " (other size or XXH64).");
            }
        }
    }
}

}  // namespace

std::vector<NamedTile> ReadTileFiles(const std::vector<std::string>& files) {
    std::vector<NamedTile> tiles;
    for (const std::string& file : files) {
        TileFile tile = ReadTile(ReadTrustedTileFile(file), file);
        tiles.emplace_back(file, std::move(tile));
    }
    return tiles;
}

MergedMatrices MergeTiles(const std::vector<NamedTile>& tiles, const std::vector<std::string>* list,
                          const CellOptions& given) {
    if (tiles.empty()) throw CTileError("--merge needs the tile files to merge.");
    const NamedTile& first = tiles.front();
    for (const NamedTile& tile : tiles) {
        CheckSameList(first, tile);
        CheckSameOptions(first.first, first.second.options, tile.first, tile.second.options, false);
    }
    const std::vector<TileSequence>& sequences = first.second.sequences;
    if (list != nullptr) {
        // The sizes are compared first, so that the loop cannot read past the end of the tile's
        // list.
        bool same = list->size() == sequences.size();
        for (std::size_t p = 0; same && p < list->size(); ++p)
            same = (*list)[p] == sequences[p].name;
        if (!same) {
            throw CTileError(first.first + " belongs to another list than the argument file.");
        }
    }
    // The merge's own options go in as the other side, because givenOnly skips what is absent on
    // that side.
    CheckSameOptions(first.first, first.second.options, "this merge", given, true);
    CheckSameTexts(tiles);

    // The pointers lead into tiles, which stays unchanged during the call.
    std::map<std::pair<std::uint32_t, std::uint32_t>, const NamedTile*> found;
    for (const NamedTile& tile : tiles) {
        const auto place = std::make_pair(tile.second.i, tile.second.j);
        const auto earlier = found.find(place);
        if (earlier != found.end()) {
            throw CTileError("tile " + TileName(place.first, place.second) + " is given twice: " +
                             earlier->second->first + " and " + tile.first + ".");
        }
        found[place] = &tile;
    }
    const std::uint32_t blocks = first.second.blocks;
    for (std::uint32_t i = 0; i < blocks; ++i) {
        // Only places with j at or above i are expected: three blocks need 0,0 0,1 0,2 1,1 1,2 and
        // 2,2, six tiles in all.
        for (std::uint32_t j = i; j < blocks; ++j) {
            if (found.count({i, j}) == 0) {
                throw CTileError("tile " + TileName(i, j) + " of the " + std::to_string(blocks) +
                                 " blocks is missing.");
            }
        }
    }

    // Each tile holds exactly its own cells (checked as it was read), so with every tile there
    // once, every cell is set once.
    MergedMatrices merged;
    const std::size_t count = sequences.size();
    for (const TileSequence& s : sequences) merged.names.push_back(s.name);
    // The first tile's options can stand for those of every tile, since they were found equal
    // above.
    const CellLayout layout = LayoutOf(first.second.options);
    bool fractions = false;
    for (const CellField& field : layout.fields) fractions |= field.kind == CellValue::fraction;
    merged.distances.assign(count * count, 0.0);
    merged.acsLengths.assign(count * count, 0.0);
    // Without a fraction field this matrix stays empty rather than full of zeros, so a caller can
    // tell that the tiles hold none.
    if (fractions) merged.fractions.assign(count * count, 0.0);
    merged.replicates.assign(layout.replicates, std::vector<double>(count * count, 0.0));
    for (const NamedTile& tile : tiles) {
        for (const TileCell& cell : tile.second.cells) {
            // The index is widened before the multiplication, so that a long list does not
            // overflow 32 bits. In a list of 5, row 2 and column 3 give 2 * 5 + 3 = 13.
            const std::size_t at = std::size_t{cell.row} * count + cell.column;
            merged.distances[at] = cell.distance;
            merged.acsLengths[at] = cell.acs;
            if (fractions) merged.fractions[at] = cell.fraction;
            for (std::uint32_t r = 0; r < layout.replicates; ++r)
                merged.replicates[r][at] = cell.replicates[r];
        }
    }
    return merged;
}
