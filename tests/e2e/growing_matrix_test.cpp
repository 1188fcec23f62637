// A matrix that grows, through the real binary: the tile of a run on the first sequences of a
// list, extended by the rest, gives the bytes of one whole run on the longer list in every mode
// (and again when the list grows by nothing); every way the kept tile and the run can differ is
// refused with its message and status 1, before any matrix is written; velmor dist --state keeps
// and extends its matrix the same way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "run_velmor.hpp"
#include "test_seed.hpp"

namespace {

using velmor_test::run_velmor;
using velmor_test::RunResult;
using velmor_test::TempDir;
using Words = std::vector<std::string>;

std::string Words2Text(const Words& words) {
    std::string text;
    for (const auto& word : words) text += " " + word;
    return text;
}

// count related DNA files s0.fa ..., as mutated copies of one ancestor; their names in order.
std::vector<std::string> RelatedFiles(const TempDir& dir, std::mt19937_64& random,
                                      std::uint32_t count) {
    const char letters[] = "ACGT";
    // Long enough for the substitution models to find anchors.
    std::string ancestor(1500 + random() % 1500, 'A');
    for (char& c : ancestor) c = letters[random() % 4];
    std::vector<std::string> names;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::string text;
        for (char c : ancestor) {
            if (random() % 60 == 0) continue;
            text += random() % 20 == 0 ? letters[random() % 4] : c;
        }
        names.push_back("s" + std::to_string(k) + ".fa");
        dir.write(names.back(), ">seq\n" + text + "\n");
    }
    return names;
}

void WriteList(const TempDir& dir, const std::string& name, const std::vector<std::string>& files,
               std::size_t count) {
    std::string list;
    for (std::size_t k = 0; k < count; ++k) list += files[k] + "\n";
    dir.write(name, list);
}

// The matrix files a run writes with these options, named after prefix.
Words Outputs(const std::string& prefix, bool fraction, bool replicates) {
    Words words{"-o", prefix + ".dist", "-A", prefix + ".acs"};
    if (fraction) words.push_back("--fraction=" + prefix + ".fraction");
    if (replicates) words.push_back("--replicates=" + prefix + ".replicates");
    return words;
}

struct Mode {
    Words options;
    bool fraction = false;
    bool replicates = false;
};

TEST(GrowingMatrix, ExtendedListGivesTheWholeRunsMatrices) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("VELMOR_TEST_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    const Mode modes[] = {
        {{}, false, false},
        {{"-n"}, false, false},
        {{"-r", "-d"}, false, false},
        {{"-r", "-d", "-M", "jc"}, true, false},
        {{"-d", "-M", "raw", "-b", "3", "--seed=5"}, false, true},
        {{"-b", "2", "--seed=9"}, false, true},
        {{"-s", "3", "-S", "8", "--seed=12345", "-r"}, false, false},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(Words2Text(mode.options));
        TempDir dir;
        const std::uint32_t count = 3 + static_cast<std::uint32_t>(random() % 5);
        const std::vector<std::string> files = RelatedFiles(dir, random, count);
        WriteList(dir, "all", files, count);
        Words whole{"-q", "-a", "all"};
        whole.insert(whole.end(), mode.options.begin(), mode.options.end());
        const Words wholeOutputs = Outputs("whole", mode.fraction, mode.replicates);
        whole.insert(whole.end(), wholeOutputs.begin(), wholeOutputs.end());
        const RunResult expected = run_velmor(dir, whole);
        ASSERT_EQ(expected.status, 0) << expected.err;

        for (const std::uint32_t kept : {1u, count / 2, count - 1}) {
            SCOPED_TRACE(std::to_string(kept) + " of " + std::to_string(count) + " kept");
            WriteList(dir, "old", files, kept);
            // A tile keeps a bootstrap's replicates itself.
            Words keep{"-q", "-a", "old", "--blocks=1", "--tile=0,0", "--tile-output=kept.tile"};
            keep.insert(keep.end(), mode.options.begin(), mode.options.end());
            if (mode.fraction) keep.push_back("--fraction=unused");
            const RunResult keeping = run_velmor(dir, keep);
            ASSERT_EQ(keeping.status, 0) << keeping.err;

            for (const char* run : {"grown", "again"}) {
                // "again" extends the longer list's own tile by nothing.
                const std::string from = std::string(run) == "grown" ? "kept.tile" : "longer.tile";
                Words extend{"-q", "-a", "all", "--extends=" + from, "--tile-output=longer.tile"};
                extend.insert(extend.end(), mode.options.begin(), mode.options.end());
                const Words outputs = Outputs(run, mode.fraction, mode.replicates);
                extend.insert(extend.end(), outputs.begin(), outputs.end());
                const RunResult grown = run_velmor(dir, extend);
                ASSERT_EQ(grown.status, 0) << run << ": " << grown.err;
                EXPECT_EQ(grown.out, "");
                EXPECT_EQ(grown.err, expected.err);
                for (const char* kind : {".dist", ".acs", ".fraction", ".replicates"}) {
                    if (!dir.exists(std::string("whole") + kind)) continue;
                    EXPECT_EQ(dir.read(run + std::string(kind)),
                              dir.read(std::string("whole") + kind))
                        << run << kind;
                }
            }
        }
    }
}

TEST(GrowingMatrix, KeptTilesThatDoNotFitTheRunAreRefused) {
    TempDir dir;
    std::mt19937_64 random(7);
    const std::vector<std::string> files = RelatedFiles(dir, random, 4);
    WriteList(dir, "old", files, 3);
    WriteList(dir, "all", files, 4);
    dir.write("reordered", "s1.fa\ns0.fa\ns2.fa\ns3.fa\n");
    dir.write("short", "s0.fa\ns1.fa\n");
    ASSERT_EQ(
        run_velmor(dir, {"-a", "old", "-r", "--blocks=1", "--tile=0,0", "--tile-output=kept.tile"})
            .status,
        0);
    ASSERT_EQ(
        run_velmor(dir, {"-a", "all", "-r", "--blocks=2", "--tile=0,1", "--tile-output=part.tile"})
            .status,
        0);
    dir.write("moved.fa", dir.read("s2.fa"));
    struct Case {
        Words args;
        std::string err;
        std::string before = "";  // a file changed for this case alone: its name
    };
    const Case cases[] = {
        {{"-a", "all", "--extends=kept.tile"},
         "Velmor: kept.tile was made with other options than this run (both-strands 1 there, 0 "
         "here).\n"},
        {{"-a", "reordered", "-r", "--extends=kept.tile"},
         "Velmor: the list does not extend that of kept.tile: sequence 0 is s1.fa here, s0.fa "
         "there.\n"},
        {{"-a", "short", "-r", "--extends=kept.tile"},
         "Velmor: the list does not extend that of kept.tile: it holds 2 sequences, kept.tile "
         "3.\n"},
        {{"-a", "all", "-r", "--extends=part.tile"},
         "Velmor: part.tile holds tile 0,1 of 2 blocks; --extends takes the tile of a whole list "
         "(--blocks=1 --tile=0,0, or one kept by --extends with --tile-output).\n"},
        {{"-a", "all", "-r", "--extends=kept.tile", "--blocks=2"},
         "Velmor: --extends computes the whole matrices of its list: it takes no --blocks, "
         "--tile, --merge or --dry-run.\n"},
        {{"-a", "all", "-r", "-s", "2", "-S", "9", "--extends=kept.tile"},
         "Velmor: a sampling run that extends a tile needs --seed, so that it draws the windows "
         "one whole run would draw.\n"},
        {{"-a", "all", "-r", "--extends=kept.tile", "--tile-output=s3.fa"},
         "CMatrixGenerator: Output file s3.fa (tile file, --tile-output) would overwrite s3.fa "
         "(FASTA file). Bailing out...\n"},
        {{"-a", "all", "-r", "--extends=kept.tile", "-o", "kept.tile"},
         "CMatrixGenerator: Output file kept.tile (distance matrix, --output) would overwrite "
         "kept.tile (tile file, --extends). Bailing out...\n"},
        {{"-a", "all", "-r", "--extends=none.tile"}, "Velmor: cannot open tile file none.tile.\n"},
        {{"-a", "all", "-r", "--extends=kept.tile"},
         "Velmor: s1.fa has changed since kept.tile was kept (another clean text: other size or "
         "XXH64); run the whole list again.\n",
         "s1.fa"},
        {{"-a", "all", "-r", "--extends=kept.tile"},
         "Velmor: s2.fa, sequence 2 of kept.tile, cannot be found (No such file or directory): "
         "the cells kept for it need it as it was.\n",
         "s2.fa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Words2Text(c.args));
        const std::string saved = c.before.empty() ? "" : dir.read(c.before);
        if (c.before == "s1.fa") dir.write("s1.fa", ">seq\nACGTTGCA\n");
        if (c.before == "s2.fa") dir.remove("s2.fa");
        const RunResult run = run_velmor(dir, c.args);
        // The clash checks speak on the console, the others on standard error.
        EXPECT_EQ(run.out.find("Distance matrix"), std::string::npos);
        EXPECT_NE((run.out + run.err).find(c.err), std::string::npos) << run.out << run.err;
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(dir.exists("out.dist"));
        if (!c.before.empty()) dir.write(c.before, saved);
    }
}

TEST(GrowingMatrix, DistStateKeepsAndExtendsItsMatrix) {
    TempDir dir;
    std::mt19937_64 random(11);
    const std::vector<std::string> files = RelatedFiles(dir, random, 5);
    Words first{"dist", "-q", "--state", "kept/here"};
    first.insert(first.end(), files.begin(), files.begin() + 3);
    const RunResult started = run_velmor(dir, first);
    ASSERT_EQ(started.status, 0) << started.err;
    ASSERT_TRUE(dir.exists("kept/here/matrix.tile"));
    Words all{"dist", "-q"};
    all.insert(all.end(), files.begin(), files.end());
    const RunResult whole = run_velmor(dir, all);
    ASSERT_EQ(whole.status, 0) << whole.err;
    for (int round = 0; round < 2; ++round) {
        Words grow = all;
        grow.insert(grow.begin() + 2, {"--state", "kept/here"});
        const RunResult grown = run_velmor(dir, grow);
        EXPECT_EQ(grown.status, 0) << grown.err;
        EXPECT_EQ(grown.out, whole.out) << round;
        EXPECT_EQ(grown.err, "");
    }
    struct Case {
        Words args;
        std::string err;
    };
    const Case cases[] = {
        {{"dist", "--state", "kept/here", "--forward-only", "s0.fa", "s1.fa", "s2.fa", "s3.fa",
          "s4.fa"},
         "velmor dist: kept/here/matrix.tile was made with other options than this run "
         "(both-strands 1 there, 0 here).\n"},
        {{"dist", "--state", "kept/here", "-b", "2", "s0.fa"},
         "velmor dist: --state keeps the bootstrap's replicates, which later runs must draw the "
         "same way: add --seed=S.\n"},
        {{"dist", "--state", "kept/here", "s0.fa", "-"},
         "velmor dist: --state finds the kept genomes by their file names, which standard input "
         "(-) has not: save it to a file and name that.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Words2Text(c.args));
        const RunResult run = run_velmor(dir, c.args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 1);
    }
}

}  // namespace
