// Times the merge of a tiled run on generated tiles: every tile of N sequences split into K
// blocks, written as tile files in a scratch folder, then read back (ReadTileFiles) and merged
// (MergeTiles) as `velmor --merge` does, several times; prints the median of each stage and the
// peak memory, and checks that every merged cell is the one generated.
// usage: merge_bench [N=2000] [K=20] [RUNS=5]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tiles/block_split.hpp"
#include "tiles/tile_file.hpp"
#include "tiles/tile_merge.hpp"

namespace {

// A cell's values from its place alone, so that the check needs no second copy of the matrix.
double SyntheticCell(std::uint32_t row, std::uint32_t column, std::uint32_t salt) {
    // The diagonal is zero, as a sequence has no distance to itself. Row and column fill separate
    // halves of a 64-bit word, so (1,2) and (2,1) normally get different values and a transposed
    // merge shows up; salt separates the two matrices.
    if (row == column) return 0.0;
    std::uint64_t z = (static_cast<std::uint64_t>(row) << 32 | column) * 0x9e3779b97f4a7c15ull;
    z ^= salt;
    z = (z ^ (z >> 31)) * 0xbf58476d1ce4e5b9ull;
    // The top 53 bits fit a double exactly; divided by 2^53 they give a value from 0 up to but not
    // including 1, which is then scaled to below 3.
    return static_cast<double>(z >> 11) / 9007199254740992.0 * 3.0;
}

// Needs at least one value. It sorts its own copy, so the caller's run order stays; with an even
// count it takes the upper middle, for 4 values the third smallest.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const auto count = static_cast<std::uint32_t>(argc > 1 ? std::stoul(argv[1]) : 2000);
    const auto blocks = static_cast<std::uint32_t>(argc > 2 ? std::stoul(argv[2]) : 20);
    const int runs = argc > 3 ? std::stoi(argv[3]) : 5;
    // At least one run is required because Median indexes into the recorded times.
    if (count == 0 || blocks == 0 || blocks > count || runs < 1) {
        std::fprintf(stderr, "usage: merge_bench [N] [K <= N] [RUNS]\n");
        return 2;
    }

    std::mt19937_64 random(20240611);
    std::vector<std::string> names;
    std::vector<std::uint64_t> sizes;
    std::vector<std::uint64_t> checksums;
    for (std::uint32_t p = 0; p < count; ++p) {
        names.push_back("genomes/strain" + std::to_string(p) + ".fa");
        // Sizes run from 100,000 to 4,099,999, so the 100 subtracted for cleanSize below can't
        // wrap round.
        sizes.push_back(100000 + random() % 4000000);
        checksums.push_back(random());
    }
    const CBlockSplit split(sizes, blocks);
    // The same options go into every tile and into MergeTiles.
    const CellOptions options = CellOptionsOf(gengetopt_args_info{});

    std::string pattern = (std::filesystem::temp_directory_path() / "merge-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the folder's real name can only be copied
    // after this call.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("merge_bench: mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    std::vector<std::string> files;
    std::uintmax_t bytes = 0;
    for (std::uint32_t i = 0; i < blocks; ++i) {
        // Only pairs with i <= j get a file, K(K+1)/2 in all: 210 for 20 blocks.
        for (std::uint32_t j = i; j < blocks; ++j) {
            TileFile tile;
            tile.blocks = blocks;
            tile.i = i;
            tile.j = j;
            tile.options = options;
            // Each tile lists all N sequences, but only those of its two blocks carry a clean size
            // and checksum; the others hold zeros.
            for (std::uint32_t p = 0; p < count; ++p) {
                TileSequence s;
                s.name = names[p];
                s.inputSize = sizes[p];
                const std::uint32_t block = split.BlockOf(p);
                s.hasClean = block == i || block == j;
                s.cleanSize = s.hasClean ? sizes[p] - 100 : 0;
                s.checksum = s.hasClean ? checksums[p] : 0;
                tile.sequences.push_back(s);
            }
            const auto addCells = [&](std::uint32_t rows, std::uint32_t columns) {
                for (std::uint32_t r = split.Begin(rows); r < split.End(rows); ++r) {
                    for (std::uint32_t c = split.Begin(columns); c < split.End(columns); ++c) {
                        tile.cells.push_back(
                            {r, c, SyntheticCell(r, c, 1), SyntheticCell(r, c, 2), 0.0, {}});
                    }
                }
            };
            addCells(i, j);
            // The mirrored rectangle belongs to the same tile, since no file exists for (j, i). On
            // a diagonal tile it would be the same square again, and every cell would appear
            // twice.
            if (i != j) addCells(j, i);
            // The writer's order: rows ascending, then columns.
            std::sort(tile.cells.begin(), tile.cells.end(),
                      [](const TileCell& a, const TileCell& b) {
                          return a.row != b.row ? a.row < b.row : a.column < b.column;
                      });
            const std::string file =
                folder + "/tile-" + std::to_string(i) + "-" + std::to_string(j) + ".tile";
            std::ofstream out(file, std::ios::binary);
            WriteTile(out, tile);
            // Closing flushes the buffer, so a late write error reaches the check below and
            // file_size sees the whole file.
            out.close();
            if (!out) {
                std::fprintf(stderr, "merge_bench: cannot write %s\n", file.c_str());
                return 1;
            }
            files.push_back(file);
            bytes += std::filesystem::file_size(file);
        }
    }
    std::printf("%u sequences, %u blocks: %zu tiles, %.1f MB of tile files\n", count, blocks,
                files.size(), static_cast<double>(bytes) / 1e6);

    std::vector<double> readTimes;
    std::vector<double> mergeTimes;
    bool right = true;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        const auto tiles = ReadTileFiles(files);
        readTimes.push_back(Seconds(start));
        // The clock restarts here so that reading isn't counted as merging; the cell check below
        // falls outside both timings.
        start = std::chrono::steady_clock::now();
        const MergedMatrices merged = MergeTiles(tiles, &names, options);
        mergeTimes.push_back(Seconds(start));
        for (std::uint32_t r = 0; r < count; ++r) {
            for (std::uint32_t c = 0; c < count; ++c) {
                // Exact equality is intended: the doubles must come through writing and reading
                // unchanged. The index is widened first, because at N = 70,000 the product r *
                // count passes 2^32.
                right = right &&
                        merged.distances[std::size_t{r} * count + c] == SyntheticCell(r, c, 1) &&
                        merged.acsLengths[std::size_t{r} * count + c] == SyntheticCell(r, c, 2);
            }
        }
    }
    std::filesystem::remove_all(folder);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The total adds two medians and isn't the median of whole runs: reads 1, 2, 9 with merges 5,
    // 1, 2 give 4, while the runs' own sums 6, 3, 11 have median 6.
    std::printf("read: median %.3f s, merge: median %.3f s, total %.3f s (%d runs)\n",
                Median(readTimes), Median(mergeTimes), Median(readTimes) + Median(mergeTimes),
                runs);
    // Linux reports ru_maxrss in KiB. It is the peak of the whole process, the generation of the
    // tiles included.
    std::printf("peak memory %.1f MB; merged cells %s\n", usage.ru_maxrss / 1024.0,
                right ? "as generated" : "WRONG");
    return right ? 0 : 1;
}
