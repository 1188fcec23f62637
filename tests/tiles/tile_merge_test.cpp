// The merge: tiles given in any order become the whole matrices; every tile that does not
// belong (missing, given twice, of another list, split, options or clean text) is named.
#include "tiles/tile_merge.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include "run_velmor.hpp"
#include "test_seed.hpp"
#include "tile_fixture.hpp"

namespace {

using tiles_test::MadeUpRun;
using Tiles = std::vector<std::pair<std::string, TileFile>>;

TEST(TileMerge, AllTilesInAnyOrderGiveTheWholeMatrices) {
    const MadeUpRun run;
    Tiles tiles = run.AllTiles();
    std::mt19937 random(velmor_test::test_seed());
    std::shuffle(tiles.begin(), tiles.end(), random);
    const MergedMatrices merged = MergeTiles(tiles, &run.names, run.options);
    EXPECT_EQ(merged.names, run.names);
    const std::size_t n = run.names.size();
    for (std::uint32_t row = 0; row < n; ++row) {
        for (std::uint32_t column = 0; column < n; ++column) {
            EXPECT_EQ(merged.distances[row * n + column], MadeUpRun::Distance(row, column));
            EXPECT_EQ(merged.acsLengths[row * n + column], MadeUpRun::Acs(row, column));
        }
    }
    // Without an argument file the list is the tiles'.
    EXPECT_EQ(MergeTiles(tiles, nullptr, CellOptionsOf(gengetopt_args_info{})).names, run.names);
}

TEST(TileMerge, TilesThatDoNotBelongAreNamed) {
    const MadeUpRun run;
    struct Case {
        const char* what;
        std::function<void(Tiles&, std::vector<std::string>&, CellOptions&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"none", [](Tiles& t, auto&, auto&) { t.clear(); },
         "--merge needs the tile files to merge."},
        {"missing", [](Tiles& t, auto&, auto&) { t.erase(t.begin() + 4); },
         "tile 1,2 of the 3 blocks is missing."},
        {"duplicated",
         [](Tiles& t, auto&, auto&) {
             t.push_back({"copy.tile", t[1].second});
         },
         "tile 0,1 is given twice: 0-1.tile and copy.tile."},
        {"another name", [](Tiles& t, auto&, auto&) { t[2].second.sequences[3].name = "other.fa"; },
         "0-2.tile belongs to another list than 0-0.tile (sequence 3 is other.fa of 40 bytes "
         "there, a.fa of 40 bytes here)."},
        {"another size", [](Tiles& t, auto&, auto&) { t[3].second.sequences[0].inputSize = 41; },
         "1-1.tile belongs to another list than 0-0.tile (sequence 0 is a.fa of 41 bytes there, "
         "a.fa of 40 bytes here)."},
        {"another count", [](Tiles& t, auto&, auto&) { t[5].second.sequences.pop_back(); },
         "2-2.tile belongs to another list than 0-0.tile (4 sequences there, 5 here)."},
        {"another split", [](Tiles& t, auto&, auto&) { t[5].second.blocks = 4; },
         "2-2.tile splits the list into 4 blocks, 0-0.tile into 3."},
        {"other options", [](Tiles& t, auto&, auto&) { t[1].second.options[0].second = "1"; },
         "0-1.tile was made with other options than 0-0.tile (no-overlap 1 there, 0 here)."},
        {"other merge options", [](Tiles&, auto&, CellOptions& given) { given[7].second = "5"; },
         "this merge was made with other options than 0-0.tile (seed 5 there, - here)."},
        {"another clean text",
         [](Tiles& t, auto&, auto&) { t[4].second.sequences[2].checksum ^= 1; },
         "1-2.tile was computed from another clean text of c d.fa than 0-1.tile (other size "
         "or XXH64)."},
        {"another argument file",
         [](Tiles&, std::vector<std::string>& list, auto&) { list.pop_back(); },
         "0-0.tile belongs to another list than the argument file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tiles tiles = run.AllTiles();
        std::vector<std::string> list = run.names;
        CellOptions given = CellOptionsOf(gengetopt_args_info{});
        c.change(tiles, list, given);
        try {
            MergeTiles(tiles, &list, given);
            ADD_FAILURE() << "merged";
        } catch (const CTileError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(TileMerge, FilesAreReadWholeAndNamedWhenTheyFail) {
    velmor_test::TempDir dir;
    const MadeUpRun run;
    dir.write("good.tile", tiles_test::Text(run.Tile(0, 0)));
    dir.write("bad.tile", "velmor-tile 2\n");
    // Whatever the umask: a tile that others can write is refused (tile_file_source_test.cpp).
    for (const char* name : {"good.tile", "bad.tile"}) chmod(dir.file(name).c_str(), 0644);
    const Tiles read = ReadTileFiles({dir.file("good.tile")});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].second.cells.size(), run.Tile(0, 0).cells.size());
    const std::pair<std::string, std::string> failures[] = {
        {dir.file("none.tile"), "cannot open tile file " + dir.file("none.tile") + "."},
        {dir.file("bad.tile"),
         dir.file("bad.tile") +
             " is damaged or not a tile file: line 2: expected \"checksum XXH64\"."},
        {dir.path(), "cannot read tile file " + dir.path() + ": it is not a regular file."},
    };
    for (const auto& failure : failures) {
        try {
            ReadTileFiles({dir.file("good.tile"), failure.first});
            ADD_FAILURE() << failure.first;
        } catch (const CTileError& error) {
            EXPECT_EQ(error.what(), failure.second);
        }
    }
}

}  // namespace
