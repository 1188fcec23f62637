// The tile file: what the writer puts, a round trip that keeps every bit of every value, and a
// reader that refuses every kind of damage, every value no run writes and every count the file
// cannot hold, with a message naming the file.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "test_seed.hpp"
#include "tile_fixture.hpp"

namespace {

using tiles_test::MadeUpRun;
using tiles_test::Parse;
using tiles_test::Resealed;
using tiles_test::Text;

// Expects statement to throw CTileError with message.
#define EXPECT_THROW_MESSAGE(statement, message)             \
    do {                                                     \
        try {                                                \
            statement;                                       \
            ADD_FAILURE() << "no failure: " << (message);    \
        } catch (const CTileError& error) {                  \
            EXPECT_EQ(std::string(error.what()), (message)); \
        }                                                    \
    } while (false)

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
              "velmor-tile 2\n"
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
              "option model -\n"
              "option fraction 0\n"
              "option bootstrap -\n"
              "sequences 2\n"
              "sequence 0 7 2 0123456789abd758 x.fa\n"
              "sequence 1 9 4 0123456789abefb6 y z.fa\n"
              "cells 2\n"
              "cell 0 1 0x1p-1 0x1.8p+1\n"
              "cell 1 0 -0x0p+0 0x1.5555555555555p-2\n"
              "end\n"
              "checksum 248dc9f34f5b3b69\n");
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
                             0.1};
    MadeUpRun run;
    run.options[4].second = "20";
    run.options[6].second = "0x1.99999ap-4";
    run.options[7].second = "4294967295";
    for (std::uint32_t i = 0; i < run.blocks; ++i) {
        for (std::uint32_t j = i; j < run.blocks; ++j) {
            TileFile tile = run.Tile(i, j);
            for (std::size_t k = 0; k < tile.cells.size(); ++k) {
                // Any finite value not below zero, drawn from its bits.
                double value = 0;
                do {
                    const std::uint64_t bits = random() >> 1;
                    std::memcpy(&value, &bits, sizeof value);
                } while (!std::isfinite(value));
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
    const std::string unsealed = "t.tile is damaged: its content does not match its checksum.";
    // What a writer of the first format version put: no checksum line.
    const std::string first =
        Changed(good.substr(0, good.rfind("checksum ")), "velmor-tile 2", "velmor-tile 1");
    struct Case {
        std::string text;
        std::string message;
    };
    // Edits that keep the checksum find it wrong; those resealed, as by a writer that knows the
    // format, meet the check of their line.
    const Case cases[] = {
        {"", prefix + "1: expected \"velmor-tile VERSION\"."},
        {"PK\x03\x04", prefix + "1: expected \"velmor-tile VERSION\"."},
        {Changed(good, "velmor-tile 2", "velmor-tile x"), prefix + "1: \"x\" is not a number."},
        {first, "t.tile has tile format version 1; this Velmor reads version 2 only."},
        {Changed(good, "velmor-tile 2", "velmor-tile 3"),
         "t.tile has tile format version 3; this Velmor reads version 2 only."},
        {Changed(first, "velmor-tile 1", "velmor-tile 2"),
         prefix + "24: expected \"checksum XXH64\"."},
        {"velmor-tile 2\n", prefix + "2: expected \"checksum XXH64\"."},
        {good.substr(0, good.size() - 4), prefix + "25: expected \"checksum XXH64\"."},
        {good.substr(0, good.size() - 1), prefix + "25: expected \"checksum XXH64\"."},
        {Changed(good, "\nchecksum ", "\nchecksum g"), prefix + "25: expected \"checksum XXH64\"."},
        {good + "\n", prefix + "26: expected \"checksum XXH64\"."},
        {Changed(good, "cell 0 4 0x1.9dc22be484458p-3", "cell 0 4 0x1.e2a6b4f0fad0dp-1"), unsealed},
        {Changed(good, "sequence 4 25 20 ", "sequence 4 25 21 "), unsealed},
        {Changed(good, "\nchecksum ", "\n\nchecksum "), unsealed},
        {Resealed(Changed(good, "blocks 3", "blocks  3")), prefix + "2: expected \"blocks K\"."},
        {Resealed(Changed(good, "tile 0 2", "tile 2 0")),
         prefix + "3: no tile 2,0 among 3 blocks."},
        {Resealed(Changed(good, "tile 0 2", "tile 0 3")),
         prefix + "3: no tile 0,3 among 3 blocks."},
        {Resealed(Changed(good, "option dna-only", "option dna")),
         prefix + "6: expected option dna-only."},
        {Resealed(Changed(good, "option bootstrap -\n", "")),
         prefix + "14: expected \"option NAME VALUE\"."},
        {Resealed(Changed(good, "option model -", "option model acs")),
         prefix + "12: option model cannot be acs."},
        {Resealed(Changed(good, "option bootstrap -", "option bootstrap 99999999999")),
         prefix + "14: option bootstrap cannot be 99999999999."},
        {Resealed(Changed(good, "sequences 5", "sequences 2")),
         prefix + "15: fewer sequences than blocks."},
        {Resealed(Changed(good, "sequence 1 ", "sequence 2 ")),
         prefix + "17: sequence out of order."},
        {Resealed(Changed(good, "sequence 1 10 - -", "sequence 1 10 5 xyz")),
         prefix + "17: \"xyz\" is not a checksum of 16 hex digits."},
        {Resealed(Changed(good, "sequence 1 10", "sequence 1 99999999999999999999")),
         prefix + "17: \"99999999999999999999\" is out of range."},
        {Resealed(Changed(good, "sequence 4 25 20", "sequence 4 25 -20")),
         prefix + "20: \"-20\" is not a number."},
        {Resealed(Changed(good, "cells 2", "cells 1")),
         prefix + "21: tile 0,2 has 2 cells, not 1."},
        {Resealed(Changed(good, "cell 0 4 ", "cell 0 3 ")),
         prefix + "22: cell 0 3 where cell 0 4 belongs."},
        {Resealed(Changed(good, "cell 0 4 0x", "cell 0 4 zz0x")),
         prefix + "22: \"zz0x1.9dc22be484458p-3\" is not a number."},
        {Resealed(Changed(good, "cell 0 4 0x", "cell 0 4 \t0x")),
         prefix + "22: \"\t0x1.9dc22be484458p-3\" is not a number."},
        {Resealed(Changed(good, "cell 0 4 0x1.9dc22be484458p-3", "cell 0 4 0x1.9dc22be484458p-3 ")),
         prefix + "22: expected \"cell ROW COLUMN DISTANCE ACS\"."},
        {Resealed(Changed(good, "end\n", "")), prefix + "24: expected \"end\"."},
        {Resealed(Changed(good, "end\n", "end\ncell 0 0 0 0\n")),
         prefix + "25: text after \"end\"."},
        {Resealed(good.substr(0, good.rfind("cell ")) + "end\nchecksum\n"),
         prefix + "23: expected \"cell ROW COLUMN DISTANCE ACS\"."},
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

// A distance or an ACS length is a finite number, never below zero: nothing else comes from a
// run, so a tile holding it was made some other way.
TEST(TileFile, ValuesNoRunWritesAreRefused) {
    const std::string good = Text(MadeUpRun().Tile(0, 2));
    const std::string distance = "cell 0 4 0x1.9dc22be484458p-3 ";
    const std::string acs = " 0x1.57343067270eep-1\n";
    ASSERT_NE(good.find(distance), std::string::npos);
    ASSERT_NE(good.find(acs), std::string::npos);
    const std::string prefix = "t.tile is damaged or not a tile file: line 22: ";
    const std::pair<std::string, std::string> values[] = {
        {"nan", "a distance cannot be nan."},
        {"-nan", "a distance cannot be -nan."},
        {"inf", "a distance cannot be inf."},
        {"-inf", "a distance cannot be -inf."},
        {"-0x1p+0", "a distance cannot be -0x1p+0."},
        {"-1e300", "a distance cannot be -1e300."},
        {"0x1p+1024", "a distance cannot be 0x1p+1024."},
    };
    for (const auto& value : values) {
        EXPECT_THROW_MESSAGE(
            Parse(Resealed(Changed(good, distance, "cell 0 4 " + value.first + " "))),
            prefix + value.second);
        std::string message = value.second;
        message.replace(0, std::strlen("a distance"), "an ACS length");
        EXPECT_THROW_MESSAGE(Parse(Resealed(Changed(good, acs, " " + value.first + "\n"))),
                             prefix + message);
    }
    // Zero, of either sign, is a value like any other.
    EXPECT_NO_THROW(Parse(Resealed(Changed(good, distance, "cell 0 4 -0x0p+0 "))));
}

// Counts are held to what the rest of the file can hold before anything is made for them, so a
// small forged file never asks for the memory of the counts it names.
TEST(TileFile, CountsBeyondTheFileAreRefused) {
    const std::string good = Text(MadeUpRun().Tile(0, 2));
    const std::string prefix = "t.tile is damaged or not a tile file: line ";
    EXPECT_THROW_MESSAGE(Parse(Resealed(Changed(good, "sequences 5", "sequences 2147483647"))),
                         prefix + "15: the file is too short to hold 2147483647 sequences.");
    EXPECT_THROW_MESSAGE(Parse(Resealed(Changed(good, "cells 2", "cells 18446744073709551615"))),
                         prefix + "21: the file is too short to hold 18446744073709551615 cells.");

    // Many short sequence lines in one block: a tile of 20000 sequences names 400000000 cells.
    TileFile tile = MadeUpRun().Tile(0, 0);
    tile.blocks = 1;
    tile.sequences.assign(20000, tile.sequences[0]);
    tile.cells.clear();
    const std::string text = Resealed(Changed(Text(tile), "cells 0\n", "cells 400000000\n"));
    EXPECT_THROW_MESSAGE(Parse(text),
                         prefix + "20016: the file is too short to hold 400000000 cells.");
}

}  // namespace
