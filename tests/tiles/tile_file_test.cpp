// The tile file: what the writer puts, a round trip that keeps every bit of every value, and a
// reader that refuses every kind of damage with a message naming the file.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "test_seed.hpp"
#include "tile_fixture.hpp"

namespace {

using tiles_test::MadeUpRun;
using tiles_test::Parse;
using tiles_test::Text;

std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(TileFile, WrittenForm) {
    MadeUpRun run;
    run.names = {"x.fa", "y z.fa"};
    run.sizes = {7, 9};
    run.blocks = 2;
    TileFile tile = run.Tile(0, 1);
    tile.cells[0].distance = 0.5;
    tile.cells[0].acs = 3.0;
    tile.cells[1].distance = -0.0;
    tile.cells[1].acs = 1.0 / 3.0;
    EXPECT_EQ(Text(tile),
              "velmor-tile 1\n"
              "blocks 2\n"
              "tile 0 1\n"
              "option no-overlap 0\n"
              "option both-strands 0\n"
              "option dna-only 0\n"
              "option clean-override 0\n"
              "option samples -\n"
              "option sample-size -\n"
              "option portion -\n"
              "option seed -\n"
              "sequences 2\n"
              "sequence 0 7 2 0123456789abd758 x.fa\n"
              "sequence 1 9 4 0123456789abefb6 y z.fa\n"
              "cells 2\n"
              "cell 0 1 0x1p-1 0x1.8p+1\n"
              "cell 1 0 -0x0p+0 0x1.5555555555555p-2\n"
              "end\n");
}

TEST(TileFile, RoundTripKeepsEveryBit) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    const double chosen[] = {0.0,
                             -0.0,
                             1.0,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::infinity(),
                             0.1};
    MadeUpRun run;
    run.options[4].second = "20";
    run.options[6].second = "0x1.99999ap-4";
    run.options[7].second = "4294967295";
    for (std::uint32_t i = 0; i < run.blocks; ++i) {
        for (std::uint32_t j = i; j < run.blocks; ++j) {
            TileFile tile = run.Tile(i, j);
            for (std::size_t k = 0; k < tile.cells.size(); ++k) {
                double value = 0;
                do {
                    const std::uint64_t bits = random();
                    std::memcpy(&value, &bits, sizeof value);
                } while (std::isnan(value));
                tile.cells[k].distance = value;
                tile.cells[k].acs = chosen[k % (sizeof chosen / sizeof chosen[0])];
            }
            const TileFile back = Parse(Text(tile));
            EXPECT_EQ(Text(back), Text(tile));
            ASSERT_EQ(back.cells.size(), tile.cells.size());
            for (std::size_t k = 0; k < tile.cells.size(); ++k) {
                EXPECT_EQ(Bits(back.cells[k].distance), Bits(tile.cells[k].distance));
                EXPECT_EQ(Bits(back.cells[k].acs), Bits(tile.cells[k].acs));
            }
            EXPECT_EQ(back.options, tile.options);
            for (std::size_t p = 0; p < tile.sequences.size(); ++p) {
                EXPECT_EQ(back.sequences[p].name, tile.sequences[p].name);
                EXPECT_EQ(back.sequences[p].hasClean, tile.sequences[p].hasClean);
                EXPECT_EQ(back.sequences[p].checksum, tile.sequences[p].checksum);
            }
        }
    }
}

// Replaces the first occurrence of from in text by to.
std::string Changed(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(TileFile, DamageIsRefusedWithItsLine) {
    const std::string good = Text(MadeUpRun().Tile(0, 2));
    ASSERT_NO_THROW(Parse(good));
    const std::string prefix = "t.tile is damaged or not a tile file: line ";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", prefix + "1: expected \"velmor-tile VERSION\"."},
        {"PK\x03\x04", prefix + "1: expected \"velmor-tile VERSION\"."},
        {Changed(good, "velmor-tile 1", "velmor-tile x"), prefix + "1: \"x\" is not a number."},
        {Changed(good, "blocks 3", "blocks  3"), prefix + "2: expected \"blocks K\"."},
        {Changed(good, "tile 0 2", "tile 2 0"), prefix + "3: no tile 2,0 among 3 blocks."},
        {Changed(good, "tile 0 2", "tile 0 3"), prefix + "3: no tile 0,3 among 3 blocks."},
        {Changed(good, "option dna-only", "option dna"), prefix + "6: expected option dna-only."},
        {Changed(good, "option seed -\n", ""), prefix + "11: expected \"option NAME VALUE\"."},
        {Changed(good, "sequences 5", "sequences 2"), prefix + "12: fewer sequences than blocks."},
        {Changed(good, "sequence 1 ", "sequence 2 "), prefix + "14: sequence out of order."},
        {Changed(good, "sequence 1 10 - -", "sequence 1 10 5 xyz"),
         prefix + "14: \"xyz\" is not a checksum of 16 hex digits."},
        {Changed(good, "sequence 1 10", "sequence 1 99999999999999999999"),
         prefix + "14: \"99999999999999999999\" is out of range."},
        {Changed(good, "sequence 4 25 20", "sequence 4 25 -20"),
         prefix + "17: \"-20\" is not a number."},
        {Changed(good, "cells 2", "cells 1"), prefix + "18: tile 0,2 has 2 cells, not 1."},
        {Changed(good, "cell 0 4 ", "cell 0 3 "), prefix + "19: cell 0 3 where cell 0 4 belongs."},
        {Changed(good, "cell 0 4 0x", "cell 0 4 zz0x"),
         prefix + "19: \"zz0x1.9dc22be484458p-3\" is not a number."},
        {Changed(good, "cell 0 4 0x1.9dc22be484458p-3", "cell 0 4 0x1.9dc22be484458p-3 "),
         prefix + "19: expected \"cell ROW COLUMN DISTANCE ACS\"."},
        {good.substr(0, good.size() - 4), prefix + "21: expected \"end\"."},
        {good.substr(0, good.size() - 1), prefix + "21: expected \"end\"."},
        {good.substr(0, good.rfind("cell ")),
         prefix + "20: expected \"cell ROW COLUMN DISTANCE ACS\"."},
        {good + "cell 0 0 0 0\n", prefix + "22: text after \"end\"."},
        {Changed(good, "velmor-tile 1", "velmor-tile 2"),
         "t.tile has tile format version 2; this Velmor reads version 1 only."},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const CTileError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

}  // namespace
