// Tiled runs through the real binary: for random lists and every number of blocks, the merge of
// all tiles gives the bytes of one whole run; a tile reads and builds only what its blocks
// need and prints the whole run's log of its pairs; every failure is named, with status 1 and
// no matrix file, among them every tile that is damaged, forged, of another format version, not
// a regular file, or that another user can change.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_as_nobody.hpp"
#include "run_velmor.hpp"
#include "test_seed.hpp"
#include "tiles/checksum.hpp"
#include "tiles/tile_file.hpp"
#include "traced_child.hpp"

namespace {

using velmor_test::run_velmor;
using velmor_test::RunResult;
using velmor_test::TempDir;
using Words = std::vector<std::string>;

// Every word gets a space in front, so the result can follow other text directly: a seed of 7 and
// the options {"-n"} trace as "VELMOR_TEST_SEED=7 -n". No words give an empty string.
std::string Words2Text(const Words& words) {
    std::string text;
    for (const auto& word : words) text += " " + word;
    return text;
}

// The console listings: what a run prints from "Distance matrix:" on.
std::string Listings(const std::string& out) {
    // The text is returned to its end, heading included, so nothing may follow the listings in the
    // output. Without the heading the result is empty, which TiledRun relies on to show that a
    // tile prints no matrix.
    const std::size_t at = out.find("Distance matrix:\n");
    return at == std::string::npos ? "" : out.substr(at);
}

// Random related DNA: every text a mutated copy of one ancestor, some with several records.
struct RandomSet {
    // A file listed twice appears twice here, so the size of this vector is the number of
    // sequences in the list, not the number of files in the folder.
    std::vector<std::string> names;  // the list, duplicates possible

    // Draws everything from the caller's generator, so one seed fixes the names, the texts and the
    // repeats. The sets of one test share that generator: an added or removed draw changes every
    // set made after it.
    RandomSet(const TempDir& dir, std::mt19937_64& random, std::uint32_t count) {
        const char letters[] = "ACGT";
        // The ancestor has 40 to 239 letters.
        std::string ancestor(40 + random() % 200, 'A');
        for (char& c : ancestor) c = letters[random() % 4];
        std::uint32_t files = 0;
        for (std::uint32_t k = 0; k < count; ++k) {
            // The first entry is always a new file, because there is no earlier name to repeat
            // while files is 0. It also keeps the modulo by names.size() below away from zero.
            if (files > 0 && random() % 6 == 0) {  // the same file listed again
                names.push_back(names[random() % names.size()]);
                continue;
            }
            std::string text;
            for (char c : ancestor) {
                // One letter in ten is dropped, so texts differ in length as well as in letters.
                // Of the letters kept, one in eight is drawn anew and may come out as the same
                // letter.
                if (random() % 10 == 0) continue;
                text += random() % 8 == 0 ? letters[random() % 4] : c;
                if (random() % 40 == 0) text += "\n>record\n";
            }
            // Files are numbered by their own counter rather than by k, so a repeated entry leaves
            // no gap: the list may read s0.fa, s0.fa, s1.fa.
            const std::string name = "s" + std::to_string(files++) + ".fa";
            dir.write(name, ">seq\n" + text + "\n");
            names.push_back(name);
        }
        std::string list;
        for (const auto& name : names) list += name + "\n";
        dir.write("list", list);
    }
};

// Runs every tile of the split into blocks and merges them; returns the merge's run and
// expects every tile run to succeed.
RunResult TiledRun(const TempDir& dir, std::uint32_t blocks, const Words& options) {
    // The merge gets none of the run's options, so it has to take them from the tiles. Its outputs
    // have names of their own because the caller still compares them with the whole run's out.dist
    // and whole.acs.
    Words merge{"-a", "list", "--merge", "-o", "tiled.dist", "-A", "tiled.acs"};
    for (std::uint32_t i = 0; i < blocks; ++i) {
        // Starting at j = i visits each unordered pair of blocks once, the diagonal included: 3
        // blocks make the 6 tiles 0,0 0,1 0,2 1,1 1,2 and 2,2. The merge refuses a set with a
        // missing or a repeated tile.
        for (std::uint32_t j = i; j < blocks; ++j) {
            const std::string tile = "t" + std::to_string(i) + "-" + std::to_string(j) + ".tile";
            Words args{"-a", "list", "--blocks=" + std::to_string(blocks),
                       "--tile=" + std::to_string(i) + "," + std::to_string(j),
                       "--tile-output=" + tile};
            args.insert(args.end(), options.begin(), options.end());
            const RunResult run = run_velmor(dir, args);
            EXPECT_EQ(run.status, 0) << Words2Text(args) << "\n" << run.out << run.err;
            // A tile holds part of the matrix only, so its log must end without the listings.
            EXPECT_EQ(Listings(run.out), "");
            merge.push_back(tile);
        }
    }
    return run_velmor(dir, merge);
}

// Runs the list once whole, then once for each possible number of blocks in the same folder, and
// compares the merged files and the console listings byte for byte. The seed goes into the trace,
// so a failing random set can be drawn again.
void ExpectTilesMakeTheWholeRun(const Words& options) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed) + Words2Text(options));
    std::mt19937_64 random(seed);
    // One sequence, a random 2 to 8, and 9. The cost grows quickly with the count: 9 sequences
    // split into 1 to 9 blocks take 1 + 3 + 6 + ... + 45 = 165 tile runs.
    for (std::uint32_t count : {1u, 2u + static_cast<std::uint32_t>(random() % 7), 9u}) {
        SCOPED_TRACE(std::to_string(count) + " sequences");
        TempDir dir;
        const RandomSet set(dir, random, count);
        Words whole{"-a", "list", "-A", "whole.acs"};
        whole.insert(whole.end(), options.begin(), options.end());
        const RunResult expected = run_velmor(dir, whole);
        ASSERT_EQ(expected.status, 0) << expected.out << expected.err;
        // The bound is the number of list entries, since a split into more blocks than sequences
        // is refused. At the bound every block holds a single sequence.
        for (std::uint32_t blocks = 1; blocks <= count; ++blocks) {
            SCOPED_TRACE(std::to_string(blocks) + " blocks");
            const RunResult merged = TiledRun(dir, blocks, options);
            EXPECT_EQ(merged.status, 0) << merged.err;
            EXPECT_EQ(merged.err, "");
            // A merge matches no pairs, so it prints the listings of the whole run without the log
            // in front of them.
            EXPECT_EQ(merged.out, Listings(expected.out));
            EXPECT_EQ(dir.read("tiled.dist"), dir.read("out.dist"));
            EXPECT_EQ(dir.read("tiled.acs"), dir.read("whole.acs"));
        }
    }
}

TEST(TilesE2E, MergedTilesAreTheWholeRun) { ExpectTilesMakeTheWholeRun({}); }

TEST(TilesE2E, MergedTilesAreTheWholeRunWithoutOverlap) { ExpectTilesMakeTheWholeRun({"-n"}); }

// Tiles search the other strand and count the letters as the whole run does.
TEST(TilesE2E, MergedTilesAreTheWholeRunWithBothStrandsAndDnaOnly) {
    ExpectTilesMakeTheWholeRun({"-r", "-d", "-n"});
}

// Every window depends on the seed, the sequence and the sample alone, so tiles draw the
// windows of the whole run.
TEST(TilesE2E, MergedSamplingTilesAreTheWholeRunWithTheSameSeed) {
    // The seed is required and not just handy for the comparison: a sampling tile without one is
    // refused, as RefusedTileRuns checks.
    ExpectTilesMakeTheWholeRun({"-s", "3", "-S", "8", "--seed=12345"});
}

// The log of a run, cut at every pair: "Reading files: " opens each.
std::vector<std::string> PairLogs(const std::string& out) {
    std::vector<std::string> pairs;
    const std::string open = "Reading files: ";
    for (std::size_t at = out.find(open); at != std::string::npos;) {
        // The search restarts one character further on, or it would find the same opening again.
        // Text before the first opening is dropped, and the last piece runs to the end of the
        // output, so for a whole run it also carries the matrix listings.
        const std::size_t next = out.find(open, at + 1);
        pairs.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return pairs;
}

// Follows tile 0,2 of a five-sequence list through its plan, a first run that builds derived
// files, a second run whose log is compared with the whole run's, and runs held to the memory the
// plan announced. The steps build on each other's files, so their order matters.
TEST(TilesE2E, TileReadsAndBuildsOnlyItsBlocksAndLogsItsPairs) {
    TempDir dir;
    const char* texts[] = {"ACGTACGTTA", "ACGGTACGAT", "TTGACGTACG", "ACGTTTACGA", "GATTACAACG"};
    std::string list;
    for (int k = 0; k < 5; ++k) {
        dir.write("s" + std::to_string(k) + ".fa", std::string(">s\n") + texts[k] + "\n");
        list += "s" + std::to_string(k) + ".fa ";
    }
    dir.write("list", list);
    // Equal sizes: blocks {s0, s1}, {s2}, {s3, s4}; tile 0,2 needs s0, s1, s3 and s4.
    const RunResult plan = run_velmor(dir, {"-a", "list", "--blocks=3", "--dry-run"});
    ASSERT_EQ(plan.status, 0);
    // Each FASTA file has 14 bytes: ">s" and its newline, ten letters and a last newline. Tile 0,2
    // covers 4 sequences and so 56 bytes; tile 1,1 covers s2 alone with 14.
    const char* expected[][2] = {{"0,0", "2 28"}, {"0,1", "3 42"}, {"0,2", "4 56"},
                                 {"1,1", "1 14"}, {"1,2", "3 42"}, {"2,2", "2 28"}};
    std::istringstream lines(plan.out);
    std::string text;
    std::string estimate;  // of tile 0,2
    for (const auto& tile : expected) {
        ASSERT_TRUE(std::getline(lines, text));
        unsigned i = 0, j = 0, count = 0;
        unsigned long long bytes = 0, peak = 0, mebibytes = 0;
        char end = 0;
        // The closing parenthesis is read as a seventh item because sscanf does not report a
        // mismatch in literal text after its last conversion. Counting 7 items and checking the
        // character proves that the line was matched up to there.
        ASSERT_EQ(std::sscanf(text.c_str(),
                              "tile %u,%u: %u sequences, %llu bytes of input, at most %llu bytes "
                              "of memory (%llu MiB%c",
                              &i, &j, &count, &bytes, &peak, &mebibytes, &end),
                  7)
            << text;
        EXPECT_EQ(end, ')');
        EXPECT_EQ(std::to_string(i) + "," + std::to_string(j), tile[0]);
        EXPECT_EQ(std::to_string(count) + " " + std::to_string(bytes), tile[1]);
        // The mebibytes are rounded up, so the shorter figure never understates the bytes: 1048576
        // bytes give 1 and 1048577 give 2.
        EXPECT_EQ(mebibytes, (peak + (1 << 20) - 1) >> 20);
        if (std::string(tile[0]) == "0,2") estimate = std::to_string(peak);
    }
    // The plan has the six expected lines and nothing after them.
    EXPECT_FALSE(std::getline(lines, text));
    // Without --blocks the whole list is planned as the single tile 0,0, here 5 files of 14 bytes.
    // The comparison stops before the memory figure.
    const RunResult whole = run_velmor(dir, {"-a", "list", "--dry-run"});
    EXPECT_EQ(whole.out.substr(0, 34), "tile 0,0: 5 sequences, 70 bytes of");
    EXPECT_EQ(dir.files().size(), 6u);  // a dry run reads and writes nothing
    const RunResult tile = run_velmor(dir, {"-a", "list", "--blocks=3", "--tile=0,2"});
    ASSERT_EQ(tile.status, 0) << tile.err;
    EXPECT_EQ(tile.err, "");
    // s2.fa belongs to block 1, which tile 0,2 does not touch, so it must be the one sequence
    // without .cln, .cln.array and .cln.from files. The tile file gets its default name from the
    // two block numbers.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{
                               "list", "s0.fa", "s0.fa.cln", "s0.fa.cln.array", "s0.fa.cln.from",
                               "s1.fa", "s1.fa.cln", "s1.fa.cln.array", "s1.fa.cln.from", "s2.fa",
                               "s3.fa", "s3.fa.cln", "s3.fa.cln.array", "s3.fa.cln.from", "s4.fa",
                               "s4.fa.cln", "s4.fa.cln.array", "s4.fa.cln.from", "tile-0-2.tile"}));

    // Once every derived file exists, a pair's log is the same in any run.
    const RunResult all = run_velmor(dir, {"-a", "list"});
    // The first run of this tile also logged its cleaning and sorting, so its output cannot serve
    // here. The whole run just above found the files of s0, s1, s3 and s4 in place, so its log of
    // their pairs is free of that too.
    const RunResult again = run_velmor(dir, {"-a", "list", "--blocks=3", "--tile=0,2"});
    const std::vector<std::string> pairs = PairLogs(all.out);
    // The whole run logs every ordered pair, a sequence with itself included: 5 x 5, row by row,
    // which is why the pair of row and column is found at row * 5 + column.
    ASSERT_EQ(pairs.size(), 25u);
    std::string log;
    for (int row : {0, 1, 3, 4}) {
        for (int column : {0, 1, 3, 4}) {
            // Exactly one of the two must lie in block 0 (s0, s1) and the other in block 2 (s3,
            // s4). That leaves 8 of the 25 pairs, in both directions: 0-3, 0-4, 1-3, 1-4, 3-0,
            // 3-1, 4-0 and 4-1. The last piece, pair 4-4 with the listings behind it, is not among
            // them.
            if ((row < 2) != (column < 2)) log += pairs[row * 5 + column];
        }
    }
    EXPECT_EQ(again.out, log);

    // The estimate is enough for the tile's own run, as the workflow gives it.
    const std::string made = dir.read("tile-0-2.tile");
    // The planned peak goes back in as the limit, to the byte. The run must then succeed with the
    // same log and the same tile file, so the limit may not change the results either.
    const RunResult within =
        run_velmor(dir, {"-a", "list", "--blocks=3", "--tile=0,2", "--memory=" + estimate});
    EXPECT_EQ(within.status, 0) << within.out;
    EXPECT_EQ(within.out, log);
    EXPECT_EQ(dir.read("tile-0-2.tile"), made);

    // Both strands keep and index every text twice over, and the estimate says so.
    const RunResult both = run_velmor(dir, {"-a", "list", "--blocks=3", "--dry-run", "-r"});
    const std::string mark = "tile 0,2: 4 sequences, 56 bytes of input, at most ";
    const std::size_t at = both.out.find(mark);
    ASSERT_NE(at, std::string::npos) << both.out;
    // stoull stops at the first character that is no digit, so only the byte count after the mark
    // is taken from the rest of the output.
    const std::string bothEstimate = std::to_string(std::stoull(both.out.substr(at + mark.size())));
    EXPECT_GT(std::stoull(bothEstimate), std::stoull(estimate));
    const RunResult bothWithin = run_velmor(
        dir, {"-a", "list", "--blocks=3", "--tile=0,2", "-r", "--memory=" + bothEstimate});
    EXPECT_EQ(bothWithin.status, 0) << bothWithin.out;
}

// Each refusal must come before any work: nothing on standard output, one message on standard
// error, status 1 and the same files in the folder as before.
TEST(TilesE2E, RefusedTileRuns) {
    TempDir dir;
    dir.write("a.fa", ">a\nACGT\n");
    dir.write("b.fa", ">b\nACGA\n");
    dir.write("list", "a.fa b.fa big1.fa big2.fa big3.fa\n");
    dir.write("pair", "a.fa b.fa\n");
    // Sparse files: their stored size alone decides the split, nothing is read.
    for (const char* big : {"big1.fa", "big2.fa", "big3.fa"}) {
        dir.write(big, "");
        std::filesystem::resize_file(dir.file(big), 1500000000ull);
    }
    struct Case {
        Words args;
        std::string err;
    };
    // With two blocks, block 1 gets two of the 1500000000-byte files, 3000000000 bytes together,
    // and the third stays in block 0 with a.fa and b.fa. Even tile 0,0, which does not use block
    // 1, is refused, because the split is checked as a whole.
    const Case cases[] = {
        {{"-a", "pair", "--tile=0,0"},
         "Velmor: --tile needs --blocks, the number of blocks the list is split into.\n"},
        {{"-a", "pair", "--tile-output=x.tile"},
         "Velmor: --tile-output needs --tile, the tile to compute.\n"},
        {{"-a", "pair", "--blocks=3"},
         "Velmor: --blocks=3 asks for more blocks than the 2 sequences of the list.\n"},
        {{"-a", "pair", "--blocks=2", "--tile=0,1", "-s", "2", "-S", "2"},
         "Velmor: a sampling tile needs --seed, so that every tile draws the windows one whole "
         "run would draw.\n"},
        {{"-a", "pair", "--blocks=1", "--tile=0,0", "--replicates=r"},
         "Velmor: --replicates needs the windows of every sample, which tile files do not "
         "keep: run it without tiles.\n"},
        {{"--merge", "x.tile", "--blocks=2"},
         "Velmor: --merge computes nothing: it takes no --blocks, --tile, --tile-output or "
         "--dry-run.\n"},
        {{"-a", "list", "--blocks=2", "--dry-run"},
         "Velmor: block 1 holds 3000000000 bytes of input, more than one index takes "
         "(2147483646); --blocks=3 is the smallest number of blocks that fits.\n"},
        {{"-a", "list", "--blocks=2", "--tile=0,0"},
         "Velmor: block 1 holds 3000000000 bytes of input, more than one index takes "
         "(2147483646); --blocks=3 is the smallest number of blocks that fits.\n"},
    };
    const std::vector<std::string> files = dir.files();
    for (const Case& c : cases) {
        SCOPED_TRACE(Words2Text(c.args));
        const RunResult run = run_velmor(dir, c.args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(dir.files(), files);
    }
    // The number of blocks named by the refusals must really be accepted. A dry run is enough to
    // show it and does not read the big files.
    EXPECT_EQ(run_velmor(dir, {"-a", "list", "--blocks=3", "--dry-run"}).status, 0);
}

// The output name is taken by a folder, so opening it for writing fails. The message goes to
// standard output with status 2, unlike the option errors of RefusedTileRuns, which go to standard
// error with status 1.
TEST(TilesE2E, TileFileThatCannotBeWrittenFailsAsAMatrixFile) {
    TempDir dir;
    dir.write("a.fa", ">a\nACGT\n");
    dir.write("b.fa", ">b\nACGA\n");
    std::filesystem::create_directory(dir.file("taken"));
    const RunResult run =
        run_velmor(dir, {"-q", "a.fa", "b.fa", "--blocks=1", "--tile=0,0", "--tile-output=taken"});
    EXPECT_EQ(run.out, "CMatrixGenerator: Encountring problem opening output file: taken.\n");
    EXPECT_EQ(run.status, 2);
}

TEST(TilesE2E, TileFolderIsMadeOrTheRunFailsBeforeComputing) {
    TempDir dir;
    dir.write("a.fa", ">a\nACGT\n");
    dir.write("b.fa", ">b\nACGA\n");
    // Neither tiles nor tiles/0 exists yet, so the run has to make both levels.
    const RunResult made = run_velmor(
        dir, {"-q", "a.fa", "b.fa", "--blocks=1", "--tile=0,0", "--tile-output=tiles/0/t.tile"});
    EXPECT_EQ(made.out + made.err, "");
    EXPECT_EQ(made.status, 0);
    EXPECT_TRUE(dir.exists("tiles/0/t.tile"));

    // A folder below a regular file cannot be made: nothing is cleaned or sorted.
    const RunResult failed = run_velmor(
        dir, {"-q", "a.fa", "b.fa", "--blocks=1", "--tile=0,0", "--tile-output=a.fa/t.tile"});
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err,
              "Velmor: the folder of the tile file a.fa/t.tile cannot be made or written (Not a "
              "directory): choose another --tile-output.\n");
    EXPECT_EQ(failed.status, 2);
    // The first folder has already been through a successful run and cannot show that the failing
    // one cleaned and sorted nothing. A fresh folder must still hold just its two inputs.
    TempDir fresh;
    fresh.write("a.fa", ">a\nACGT\n");
    fresh.write("b.fa", ">b\nACGA\n");
    run_velmor(fresh,
               {"-q", "a.fa", "b.fa", "--blocks=1", "--tile=0,0", "--tile-output=a.fa/t.tile"});
    EXPECT_EQ(fresh.files(), (std::vector<std::string>{"a.fa", "b.fa"}));
}

// A tile's text sealed again after a change, as a writer that knows the format would.
std::string Resealed(const std::string& content) {
    // Room for 16 hexadecimal digits and the closing zero. The digits are padded with zeros, so
    // the line has the same width for every checksum.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(ChecksumOfBytes(
                      reinterpret_cast<const unsigned char*>(content.data()), content.size())));
    // The checksum covers all bytes before its own line, so content must be passed without the old
    // checksum line but with the newline that ends its last line.
    return content + "checksum " + digits + "\n";
}

// The tile text with its first cell changed, written and sealed by the tile writer itself.
std::string WithFirstCell(const std::string& text, double distance, double acs) {
    // Because the writer computes a matching checksum for the changed cell, a merge that refuses
    // such a tile must do so for the value itself. A tile without cells makes at(0) throw.
    TileFile tile = ReadTile(text, "tile");
    tile.cells.at(0).distance = distance;
    tile.cells.at(0).acs = acs;
    std::ostringstream out;
    WriteTile(out, tile);
    return out.str();
}

// Every bad tile is derived from one good tile 0,1 and put in its place between two good ones, so
// each refusal has a single cause. No run in this folder may write out.dist before the cases,
// since its absence is what they check.
TEST(TilesE2E, RefusedMergesWriteNoMatrix) {
    TempDir dir;
    dir.write("a.fa", ">a\nACGTACGT\n");
    dir.write("b.fa", ">b\nACGAACGA\n");
    dir.write("c.fa", ">c\nTTGAACGA\n");
    dir.write("list", "a.fa b.fa c.fa\n");
    dir.write("other", "a.fa c.fa b.fa\n");
    for (const char* tile : {"0,0", "0,1", "1,1"}) {
        ASSERT_EQ(
            run_velmor(dir, {"-a", "list", "--blocks=2", std::string("--tile=") + tile}).status, 0);
    }
    ASSERT_EQ(
        run_velmor(dir, {"-a", "list", "--blocks=2", "--tile=0,1", "-n", "--tile-output=n.tile"})
            .status,
        0);
    const std::string tile = dir.read("tile-0-1.tile");
    // The cut takes away the checksum line at the end, and that is what the expected message asks
    // for.
    dir.write("cut.tile", tile.substr(0, 200));
    // The first cell (line 17, after the 3 sequences) holds another value, its checksum kept.
    const std::size_t cell = tile.find("\ncell ") + 1;
    // A cell line holds the word cell, two indices and then the value. The search starts at the
    // first index, 5 characters in, and steps over two spaces: in "cell 0 2 0x1p+0" the spaces are
    // at 6 and 8, so the value starts at 9.
    const std::size_t value = tile.find(' ', tile.find(' ', cell + 5) + 1) + 1;
    dir.write("edited.tile",
              tile.substr(0, value) + "0x1.e2b3e5f5b6e12p-1" + tile.substr(tile.find(' ', value)));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    dir.write("nan.tile", WithFirstCell(tile, nan, 1.0));
    dir.write("inf.tile", WithFirstCell(tile, 1.0, inf));
    dir.write("negative.tile", WithFirstCell(tile, -2.0, 1.0));
    // Everything up to the last checksum line, which is the part Resealed expects.
    const std::string content = tile.substr(0, tile.rfind("checksum "));
    const std::size_t count = content.find("sequences 3\n");
    ASSERT_NE(count, std::string::npos);
    // The replaced text, "sequences 3" with its newline, is 12 characters long. The checksum is
    // made to match again, so the huge count has to be refused by comparing it with the size of
    // the file.
    dir.write("forged.tile", Resealed(content.substr(0, count) + "sequences 2000000000\n" +
                                      content.substr(count + 12)));
    std::string first = content;
    // The first 13 characters are the format name, a space and the one-digit version. The checksum
    // line is gone as well, so the expected message also shows that the version is looked at
    // before the checksum.
    first.replace(0, 13, "velmor-tile 1");
    dir.write("first.tile", first);
    dir.write("group.tile", tile);
    // The content is that of the good tile; the mode alone must cause the refusal. It is set with
    // chmod because the umask could take the group's write bit away from a newly created file.
    ASSERT_EQ(chmod(dir.file("group.tile").c_str(), 0664), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A merge
    // that simply opened its tiles would hang instead of failing.
    ASSERT_EQ(mkfifo(dir.file("fifo.tile").c_str(), 0600), 0);

    const Words all{"tile-0-0.tile", "tile-0-1.tile", "tile-1-1.tile"};
    // Shows that the three unchanged tiles do merge, so the refusals below are due to the changed
    // one. The result goes to ok.dist, which keeps out.dist absent.
    ASSERT_EQ(run_velmor(dir, {"--merge", all[0], all[1], all[2], "-o", "ok.dist"}).status, 0);
    const std::string damaged = " is damaged or not a tile file: line ";
    struct Case {
        Words args;
        std::string err;
    };
    const Case cases[] = {
        {{"--merge", "tile-0-0.tile", "tile-1-1.tile"},
         "Velmor: tile 0,1 of the 2 blocks is missing.\n"},
        {{"--merge", "tile-0-0.tile", "tile-0-1.tile", "tile-1-1.tile", "./tile-0-1.tile"},
         "Velmor: tile 0,1 is given twice: tile-0-1.tile and ./tile-0-1.tile.\n"},
        {{"--merge", "tile-0-0.tile", "n.tile", "tile-1-1.tile"},
         "Velmor: n.tile was made with other options than tile-0-0.tile (no-overlap 1 there, "
         "0 here).\n"},
        {{"--merge", "-n", "tile-0-0.tile", "tile-0-1.tile", "tile-1-1.tile"},
         "Velmor: this merge was made with other options than tile-0-0.tile (no-overlap 1 "
         "there, 0 here).\n"},
        {{"--merge", "tile-0-0.tile", "cut.tile", "tile-1-1.tile"},
         "Velmor: cut.tile" + damaged + "12: expected \"checksum XXH64\".\n"},
        {{"--merge", "tile-0-0.tile", "edited.tile", "tile-1-1.tile"},
         "Velmor: edited.tile is damaged: its content does not match its checksum.\n"},
        {{"--merge", "tile-0-0.tile", "nan.tile", "tile-1-1.tile"},
         "Velmor: nan.tile" + damaged + "20: a distance cannot be nan.\n"},
        {{"--merge", "tile-0-0.tile", "inf.tile", "tile-1-1.tile"},
         "Velmor: inf.tile" + damaged + "20: an ACS length cannot be inf.\n"},
        {{"--merge", "tile-0-0.tile", "negative.tile", "tile-1-1.tile"},
         "Velmor: negative.tile" + damaged + "20: a distance cannot be -0x1p+1.\n"},
        {{"--merge", "tile-0-0.tile", "forged.tile", "tile-1-1.tile"},
         "Velmor: forged.tile" + damaged +
             "15: the file is too short to hold 2000000000 sequences.\n"},
        {{"--merge", "tile-0-0.tile", "first.tile", "tile-1-1.tile"},
         "Velmor: first.tile has tile format version 1; this Velmor reads version 2 only.\n"},
        {{"--merge", "tile-0-0.tile", "group.tile", "tile-1-1.tile"},
         "Velmor: tile file group.tile can be written by its group or by others (mode 0664): a "
         "tile that another user can change is not merged.\n"},
        {{"--merge", "tile-0-0.tile", "fifo.tile", "tile-1-1.tile"},
         "Velmor: cannot read tile file fifo.tile: it is not a regular file.\n"},
        {{"--merge", "tile-0-0.tile", "/dev/zero", "tile-1-1.tile"},
         "Velmor: cannot read tile file /dev/zero: it is not a regular file.\n"},
        {{"--merge", "tile-0-0.tile", "none.tile", "tile-1-1.tile"},
         "Velmor: cannot open tile file none.tile.\n"},
        {{"--merge", "tile-0-0.tile", "no\nne.tile", "tile-1-1.tile"},
         "Velmor: cannot open tile file no\\nne.tile.\n"},
        {{"--merge", "list"},
         "Velmor: list is damaged or not a tile file: line 1: expected \"velmor-tile "
         "VERSION\".\n"},
        {{"-a", "other", "--merge", "tile-0-0.tile", "tile-0-1.tile", "tile-1-1.tile"},
         "Velmor: tile-0-0.tile belongs to another list than the argument file.\n"},
        {{"-a", "list", "--merge"}, "Velmor: --merge needs the tile files to merge.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Words2Text(c.args));
        const RunResult run = run_velmor(dir, c.args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(dir.exists("out.dist"));
    }
}

// Under a umask that lets the group write (umask 002, common on shared servers), the tiles a
// run writes are still its owner's alone, and merge.
TEST(TilesE2E, TilesWrittenUnderAGroupUmaskMerge) {
    TempDir dir;
    dir.write("a.fa", ">a\nACGTACGT\n");
    dir.write("b.fa", ">b\nACGAACGA\n");
    dir.write("list", "a.fa b.fa\n");
    for (const char* tile : {"0,0", "0,1", "1,1"}) {
        // The shell takes the binary as $0 and the tile as $1. With exec, Velmor replaces the
        // shell and keeps its umask, and the status is Velmor's own.
        const RunResult run = velmor_test::run_program(
            dir, {"/bin/sh", "-c", "umask 002; exec \"$0\" -q -a list --blocks=2 --tile=\"$1\"",
                  velmor_test::velmor_binary(), tile});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    struct stat status {};
    ASSERT_EQ(stat(dir.file("tile-0-1.tile").c_str(), &status), 0);
    // A file created with the usual 0666 would end up as 0664 under this umask, the very mode that
    // RefusedMergesWriteNoMatrix shows being refused. The tile must therefore come out without the
    // group's write bit.
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    const RunResult merge =
        run_velmor(dir, {"-q", "--merge", "tile-0-0.tile", "tile-0-1.tile", "tile-1-1.tile"});
    EXPECT_EQ(merge.status, 0) << merge.err;
}

// Root's tiles are trusted by every user; a tile that another user owns is refused even to
// root.
TEST(TilesE2E, TilesOfAnotherUserAreRefusedAndRootsAreMerged) {
    const velmor_test::NobodySandbox nobody;
    if (!nobody.unavailable().empty()) GTEST_SKIP() << nobody.unavailable();
    const TempDir dir(nobody.path());
    // The other user must be able to enter the folder and read the files but not to write there,
    // which is why its merge below sends the matrix to standard output.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    dir.write("a.fa", ">a\nACGTACGT\n");
    dir.write("b.fa", ">b\nACGAACGA\n");
    dir.write("list", "a.fa b.fa\n");
    for (const char* tile : {"0,0", "0,1", "1,1"}) {
        ASSERT_EQ(
            run_velmor(dir, {"-a", "list", "--blocks=2", std::string("--tile=") + tile}).status, 0);
    }
    const Words merge{"-q", "--merge", "tile-0-0.tile", "tile-0-1.tile", "tile-1-1.tile"};
    ASSERT_EQ(run_velmor(dir, merge).status, 0);
    Words toOutput = merge;
    toOutput.insert(toOutput.end(), {"-o", "-"});
    const RunResult asNobody = nobody.run(dir, toOutput);
    EXPECT_EQ(asNobody.status, 0) << asNobody.err;
    // The merge is quiet, so standard output holds the matrix alone and can be compared with the
    // file root's merge has just written.
    EXPECT_EQ(asNobody.out, dir.read("out.dist"));

    const passwd* user = getpwnam("nobody");
    ASSERT_NE(user, nullptr);
    // Only the owner changes; content and mode stay as they were when the merge succeeded. Root
    // could still read the file, so the refusal can rest on nothing but its owner.
    ASSERT_EQ(chown(dir.file("tile-0-1.tile").c_str(), user->pw_uid, user->pw_gid), 0);
    // Removes the result of the first merge, or the last check of this test would find that file.
    dir.remove("out.dist");
    const RunResult asRoot = run_velmor(dir, merge);
    EXPECT_EQ(asRoot.err, "Velmor: tile file tile-0-1.tile belongs to user " +
                              std::to_string(user->pw_uid) +
                              ": a tile that another user can change is not merged.\n");
    EXPECT_EQ(asRoot.status, 1);
    EXPECT_FALSE(dir.exists("out.dist"));
}

// A clean file replaced by another text while a tile is matching: the tile names the text its
// cells were measured on, not what the file holds by the time they are done, so its merge with a
// tile of the new text is refused rather than mixing the two.
TEST(TilesE2E, TileNamesTheCleanTextItMatchedEvenWhenTheFileChangesMeanwhile) {
    TempDir dir;
    std::mt19937_64 random(11);
    std::string list;
    for (const std::string name : {"a", "b", "c", "d"}) {
        std::string text(400, 'A');
        for (char& c : text) c = "ACGT"[random() % 4];
        dir.write(name + ".fa", ">" + name + "\n" + text + "\n");
        list += name + ".fa\n";
    }
    dir.write("list", list);
    // Makes the clean and suffix array files beforehand, so the traced tile finds them ready and
    // opens a.fa.cln.array, the call it is stopped at.
    ASSERT_EQ(run_velmor(dir, {"-q", "-a", "list"}).status, 0);
    std::string other(400, 'A');
    for (char& c : other) c = "ACGT"[random() % 4];
    dir.write("other.cln", other);

    auto tile = [&](std::uint32_t i, std::uint32_t j) {
        const std::string index = std::to_string(i) + "," + std::to_string(j);
        return Words{"-q",
                     "-t",
                     "1",
                     "-a",
                     "list",
                     "--blocks=2",
                     "--tile=" + index,
                     "--tile-output=t" + std::to_string(i) + std::to_string(j) + ".tile"};
    };
    // Tile (0, 1) stands still once it has read a.fa's clean text (as it opens its suffix array
    // file), while the clean file is replaced.
    const Words args = tile(0, 1);
    // The first function runs in the child and turns into Velmor through execv; its return values
    // 126 and 127 are reached only when the folder or the binary fails. The second runs in the
    // test while the child is held.
    const auto traced = velmor_test::RunWithActionAfter(
        velmor_test::OpenCalls(), "a.fa.cln.array",
        [&]() {
            if (chdir(dir.path().c_str()) != 0) return 126;
            std::vector<char*> argv{const_cast<char*>("velmor")};
            for (const std::string& word : args) argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            execv(velmor_test::velmor_binary(), argv.data());
            return 127;
        },
        [&]() {
            // A rename puts another file under the name in one step and leaves the old file's
            // bytes alone. Writing into a.fa.cln instead would also change the text for a process
            // that still has it open or mapped.
            ASSERT_EQ(std::rename(dir.file("other.cln").c_str(), dir.file("a.fa.cln").c_str()), 0);
        });
    if (!traced.unavailable.empty()) GTEST_SKIP() << traced.unavailable;
    // If the child never reached the awaited call, the clean file was not replaced and the rest of
    // the test would prove nothing.
    ASSERT_TRUE(traced.acted);
    ASSERT_TRUE(WIFEXITED(traced.status) && WEXITSTATUS(traced.status) == 0);
    // These two tiles run after the replacement, so tile 0,0 measures the new text of a.fa while
    // tile 0,1 has measured the old one. Each run by itself succeeds; the merge alone can see the
    // conflict.
    for (const auto& [i, j] : {std::pair{0u, 0u}, {1u, 1u}})
        ASSERT_EQ(run_velmor(dir, tile(i, j)).status, 0);

    const RunResult merge =
        run_velmor(dir, {"-a", "list", "--merge", "t00.tile", "t01.tile", "t11.tile"});
    EXPECT_EQ(merge.status, 1);
    EXPECT_EQ(merge.out, "");
    EXPECT_EQ(merge.err,
              "Velmor: t01.tile was computed from another clean text of a.fa than t00.tile (other "
              "size or XXH64).\n");
    // out.dist itself exists since the whole run at the start, so its absence cannot be checked
    // here.
    EXPECT_FALSE(dir.exists("out.dist.new"));
}

// Checks one output of a merge and one of a tile run, each named like an input of the same run.
// The refusal is the whole of standard output although neither run is quiet, so no pair has been
// logged before it.
TEST(TilesE2E, OutputsNeverOverwriteTheRunsInputs) {
    TempDir dir;
    dir.write("a.fa", ">a\nACGTACGT\n");
    dir.write("b.fa", ">b\nACGAACGA\n");
    dir.write("list", "a.fa b.fa\n");
    ASSERT_EQ(run_velmor(dir, {"-a", "list", "--blocks=1", "--tile=0,0"}).status, 0);
    // Copies of both files are kept and compared after each case: equal bytes, and not just a
    // refusal, show that neither file was opened for writing and cut short.
    const std::string tile = dir.read("tile-0-0.tile");
    const std::string fasta = dir.read("b.fa");
    struct Case {
        Words args;
        std::string out;
    };
    const Case cases[] = {
        {{"--merge", "tile-0-0.tile", "-o", "tile-0-0.tile"},
         "CMatrixGenerator: Output file tile-0-0.tile (distance matrix, --output) would "
         "overwrite tile-0-0.tile (tile file). Bailing out...\n"},
        {{"-a", "list", "--blocks=1", "--tile=0,0", "--tile-output=b.fa"},
         "CMatrixGenerator: Output file b.fa (tile file, --tile-output) would overwrite b.fa "
         "(FASTA file). Bailing out...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Words2Text(c.args));
        const RunResult run = run_velmor(dir, c.args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(dir.read("tile-0-0.tile"), tile);
        EXPECT_EQ(dir.read("b.fa"), fasta);
    }
}

}  // namespace
