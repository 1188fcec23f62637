/*
 * Moves results between the run's matrices and tile files, in both directions. WriteTileFile and
 * WriteKeptTile differ only in the name, block pair and options they pass to WriteTileCells, which
 * gathers the sequences and cells, formats them in memory and then writes the file. MergeTileFiles
 * goes the other way, from tile files to whole matrices. PrepareTileFolder stands apart and is
 * meant to run before the measurement, so that an unusable folder is reported before the work is
 * spent.
 */
#include "driver/tile_output.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "atomic_file/user_output_file.hpp"
#include "console/console.hpp"
#include "driver/arg_file.hpp"
#include "failures/run_failure.hpp"
#include "tiles/cell_options.hpp"
#include "tiles/tile_file.hpp"
#include "tiles/tile_merge.hpp"
#include "tiles/tile_options.hpp"

namespace {

// Tile (i, j) of the plan's split: its cells, the texts of its blocks, written to name.
void WriteTileCells(const std::string& name, std::uint32_t i, std::uint32_t j,
                    const CellOptions& cellOptions, const std::vector<std::string>& files,
                    const CTilePlan& plan, const RunMatrices& matrices) {
    const CBlockSplit& split = plan.Split();
    const auto count = static_cast<std::uint32_t>(files.size());
    TileFile tile;
    tile.blocks = split.Blocks();
    tile.i = i;
    tile.j = j;
    tile.options = cellOptions;
    // Every sequence of the list is recorded with its name and input size, even those outside the
    // tile's blocks. Only the texts of blocks i and j also get a clean size and checksum.
    for (std::uint32_t p = 0; p < count; ++p) {
        TileSequence sequence;
        sequence.name = files[p];
        // Thrown while the tile is still being gathered, so no output file has been opened yet.
        if (sequence.name.find('\n') != std::string::npos) {
            throw CTileError("a tile file cannot name " + sequence.name + ": it holds a line end.");
        }
        sequence.inputSize = plan.InputSizes()[p];
        const std::uint32_t block = split.BlockOf(p);
        // On the diagonal i equals j and both tests name the same block. A text that the run did
        // not read keeps hasClean as it was, since there is no length or checksum to record.
        if ((block == i || block == j) && matrices.texts[p].read) {
            sequence.hasClean = true;
            sequence.cleanSize = matrices.texts[p].length;
            sequence.checksum = matrices.texts[p].checksum;
        }
        tile.sequences.push_back(sequence);
    }
    for (std::uint32_t row = 0; row < count; ++row) {
        for (std::uint32_t column = 0; column < count; ++column) {
            // The full square is walked and filtered, so the cells are stored by row and then by
            // column, with their positions in the whole list and not within the block.
            if (!split.TileHolds(i, j, row, column)) continue;
            TileCell cell;
            cell.row = row;
            cell.column = column;
            cell.distance = matrices.distances[row][column];
            cell.acs = matrices.acsLengths[row][column];
            // An empty fraction matrix means the run did not measure fractions; indexing it would
            // read outside its storage.
            if (matrices.fractions.Size() != 0) cell.fraction = matrices.fractions[row][column];
            for (const CMatrix<double>& replicate : matrices.replicates)
                cell.replicates.push_back(replicate[row][column]);
            tile.cells.push_back(std::move(cell));
        }
    }

    // Through the writer of result files: a workflow never takes a half-written tile for a
    // finished one, and a failed run leaves an earlier tile file whole.
    std::ostringstream text;
    // Formatted completely in memory first, because Open below is given the final size.
    WriteTile(text, tile);
    // A tile file is an output like a matrix file: the same messages and status when it fails.
    auto fail = [&](const char* problem) {
        throw velmor::SystemFailure(velmor::FailureChannel::kConsole,
                                    std::string("CMatrixGenerator: Encountring problem ") +
                                        problem + " output file: " + velmor::Printable(name) +
                                        ".\n");
    };
    const std::string bytes = text.str();
    // Writable by its owner only, whatever the umask: the merge refuses a tile others can change.
    velmor::UserOutputFile file(name, 0644);
    if (!file.Open(bytes.size())) fail("opening");
    // Commit is tried only after a successful Write, and a failure of either gives the same
    // message.
    if (!file.Write(bytes) || !file.Commit()) fail("writing");
}

}  // namespace

void WriteTileFile(const gengetopt_args_info& options, const std::vector<std::string>& files,
                   const CTilePlan& plan, const RunMatrices& matrices) {
    WriteTileCells(TileFileName(options), static_cast<std::uint32_t>(options.tile_i_arg),
                   static_cast<std::uint32_t>(options.tile_j_arg), CellOptionsOf(options), files,
                   plan, matrices);
}

CellOptions KeptCellOptions(const gengetopt_args_info& options, const RunSettings& settings) {
    CellOptions cells = CellOptionsOf(options);
    // The reference changes the entry in place. PlanTiles passes the result of this same function
    // when it reads a kept tile, so the options recorded and those expected later are formed by
    // one rule.
    for (auto& [name, value] : cells)
        if (name == "fraction") value = settings.fraction ? "1" : "0";
    return cells;
}

void WriteKeptTile(const gengetopt_args_info& options, const RunSettings& settings,
                   const std::vector<std::string>& files, const CTilePlan& plan,
                   const RunMatrices& matrices) {
    // Tile (0, 0) stands for the whole list only in a split of one block. PlanTiles makes such a
    // split when settings.keptTile is set, and the plan must hold one because Split() dereferences
    // it.
    WriteTileCells(settings.keptTile, 0, 0, KeptCellOptions(options, settings), files, plan,
                   matrices);
}

void PrepareTileFolder(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    // A bare name goes into the current folder and a name such as "/x.tile" into the root; there
    // is nothing to create for either, and their permissions are not tested here.
    if (slash == std::string::npos || slash == 0) return;
    const std::string folder = name.substr(0, slash);
    int error = 0;
    // Each missing parent in turn, as mkdir -p makes them.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        // For "out/a/x.tile" the folder is "out/a": the first pass makes "out", and the second
        // finds no further slash, so substr takes the whole folder and the loop ends. The search
        // starts at 1 so that the leading slash of an absolute path does not give an empty part.
        const std::string part = folder.substr(0, end);
        // EEXIST also comes back when the name belongs to something other than a folder; the
        // S_ISDIR test below catches that for the last part.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) error = errno;
        if (end == std::string::npos) break;
    }
    struct stat status {};
    // Each check runs only while error is still 0, so the message gives the reason of the first
    // check that failed and not a consequence of it.
    if (error == 0 && stat(folder.c_str(), &status) != 0) error = errno;
    if (error == 0 && !S_ISDIR(status.st_mode)) error = ENOTDIR;
    // Creating a file in a folder takes both write and search permission on it.
    if (error == 0 && access(folder.c_str(), W_OK | X_OK) != 0) error = errno;
    if (error == 0) return;
    throw velmor::SystemFailure(velmor::FailureChannel::kStandardError,
                                "Velmor: the folder of the tile file " + velmor::Printable(name) +
                                    " cannot be made or written (" + std::strerror(error) +
                                    "): choose another --tile-output.\n");
}

MergedTiles MergeTileFiles(const gengetopt_args_info& options) {
    std::vector<std::string> list;
    if (options.arg_file_given != 0) list = ReadArgFile(options);
    const std::vector<std::string> files(options.inputs, options.inputs + options.inputs_num);
    const auto tiles = ReadTileFiles(files);
    const MergedMatrices merged =
        MergeTiles(tiles, options.arg_file_given != 0 ? &list : nullptr, CellOptionsOf(options));
    MergedTiles result;
    result.files = merged.names;
    const auto count = static_cast<std::uint32_t>(result.files.size());
    // The merged values lie row after row in one vector, which must hold count * count of them.
    // With 3 sequences, cell (1, 2) is read from index 1 * 3 + 2 = 5.
    const auto copy = [count](const std::vector<double>& from, CMatrix<double>& to) {
        to.Resize(count);
        for (std::uint32_t row = 0; row < count; ++row)
            for (std::uint32_t column = 0; column < count; ++column)
                to[row][column] = from[row * count + column];
    };
    copy(merged.distances, result.matrices.distances);
    copy(merged.acsLengths, result.matrices.acsLengths);
    // What the merge writes: a tile's fractions and replicates only where the merge asks.
    if (options.fraction_given != 0) copy(merged.fractions, result.matrices.fractions);
    // Without --bootstrap the replicates stay empty, even if the merge returned some. The vector
    // is resized first because copy fills matrices that already exist.
    if (options.bootstrap_given != 0) {
        result.matrices.replicates.resize(merged.replicates.size());
        for (std::size_t r = 0; r < merged.replicates.size(); ++r)
            copy(merged.replicates[r], result.matrices.replicates[r]);
    }
    return result;
}
