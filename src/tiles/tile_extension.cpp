/*
 * Decides whether the cells of an earlier tile can stand in for computing them again. ReadKeptTile
 * checks what is known before any sequence is read: blocks, names, options and that the files
 * exist. CheckKeptText completes this for one sequence at a time, once its clean text has been
 * read and its size and checksum are known.
 */
#include "tiles/tile_extension.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "tiles/tile_file_source.hpp"
#include "tiles/tile_merge.hpp"

TileFile ReadKeptTile(const std::string& fileName, const std::vector<std::string>& list,
                      const CellOptions& options) {
    TileFile kept = ReadTile(ReadTrustedTileFile(fileName), fileName);
    // ReadTile has ensured i <= j < blocks, so one block means tile 0,0, which covers every pair.
    if (kept.blocks != 1) {
        throw CTileError(fileName + " holds tile " + std::to_string(kept.i) + "," +
                         std::to_string(kept.j) + " of " + std::to_string(kept.blocks) +
                         " blocks; --extends takes the tile of a whole list (--blocks=1 "
                         "--tile=0,0, or one kept by --extends with --tile-output).");
    }
    const std::string notExtended = "the list does not extend that of " + fileName;
    // Must come before the loop, which indexes list up to the kept count; a list of equal length
    // passes.
    if (list.size() < kept.sequences.size()) {
        throw CTileError(notExtended + ": it holds " + std::to_string(list.size()) +
                         " sequences, " + fileName + " " + std::to_string(kept.sequences.size()) +
                         ".");
    }
    // Cells refer to sequences by position, so order counts: a kept A, B accepts A, B, C but
    // refuses A, C, B at sequence 1.
    for (std::size_t p = 0; p < kept.sequences.size(); ++p) {
        if (list[p] == kept.sequences[p].name) continue;
        throw CTileError(notExtended + ": sequence " + std::to_string(p) + " is " + list[p] +
                         " here, " + kept.sequences[p].name + " there.");
    }
    CheckSameOptions("this run", options, fileName, kept.options, false);
    for (std::size_t p = 0; p < kept.sequences.size(); ++p) {
        struct stat status {};
        if (stat(list[p].c_str(), &status) == 0) continue;
        throw CTileError(list[p] + ", sequence " + std::to_string(p) + " of " + fileName +
                         ", cannot be found (" + std::strerror(errno) +
                         "): the cells kept for it need it as it was.");
    }
    return kept;
}

void CheckKeptText(const TileFile& kept, const std::string& fileName, std::size_t p,
                   std::uint64_t cleanSize, std::uint64_t checksum) {
    const TileSequence& sequence = kept.sequences[p];
    // A sequence kept without a clean text has nothing to compare and passes. The index p must be
    // below the kept count, as it is not checked here.
    if (!sequence.hasClean || (sequence.cleanSize == cleanSize && sequence.checksum == checksum))
        return;
    throw CTileError(sequence.name + " has changed since " + fileName +
                     " was kept (another clean text: other size or XXH64); run the whole list "
                     "again.");
}
