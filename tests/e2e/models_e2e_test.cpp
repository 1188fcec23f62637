// The substitution models, the aligned fraction and the bootstrap through the real binary: the
// same bytes on any number of threads, any split into blocks and any tiling; estimates near the
// planted divergence; nan for pairs without homology, with its warning; replicates that keep
// their cells when the list grows; and every combination that cannot run refused before
// anything is read.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_velmor.hpp"

namespace {

using velmor_test::run_velmor;
using velmor_test::RunResult;
using velmor_test::TempDir;
using Words = std::vector<std::string>;

// A random ancestor and its descendants, each with its own share of substitutions: name, FASTA.
std::vector<std::pair<std::string, std::string>> RelatedSet(std::uint32_t seed, std::size_t length,
                                                            const std::vector<double>& shares) {
    std::mt19937 random(seed);
    const char letters[] = "ACGT";
    std::string ancestor(length, 'A');
    for (char& c : ancestor) c = letters[random() >> 30];
    std::vector<std::pair<std::string, std::string>> set;
    for (std::size_t k = 0; k < shares.size(); ++k) {
        std::string text = ancestor;
        std::bernoulli_distribution substituted(shares[k]);
        for (char& c : text) {
            if (substituted(random))
                c = letters[(std::string("ACGT").find(c) + 1 + random() % 3) % 4];
        }
        std::string fasta = ">s" + std::to_string(k) + "\n";
        for (std::size_t i = 0; i < text.size(); i += 60) fasta += text.substr(i, 60) + "\n";
        set.emplace_back("s" + std::to_string(k) + ".fa", fasta);
    }
    return set;
}

void WriteSet(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& set) {
    std::string list;
    for (const auto& [name, fasta] : set) {
        dir.write(name, fasta);
        list += name + "\n";
    }
    dir.write("list", list);
}

// The cells of a matrix file (or of several one after another), row by row.
std::vector<std::vector<std::string>> Cells(const std::string& matrix) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(matrix);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '\t') continue;  // a matrix's count line
        std::istringstream words(line);
        std::string word;
        words >> word;  // the label
        rows.emplace_back();
        while (words >> word) rows.back().push_back(word);
    }
    return rows;
}

// Every file a model run writes, and its console text.
std::string Outputs(const TempDir& dir, const RunResult& run) {
    std::string all =
        run.out + "\n--stderr--\n" + run.err + "\nstatus " + std::to_string(run.status) + "\n";
    for (const char* name : {"out.dist", "a.txt", "f.txt", "r.txt"})
        if (dir.exists(name)) all += std::string("--") + name + "--\n" + dir.read(name);
    return all;
}

const Words kModelRun = {
    "-r", "-d",    "-M", "jc",  "--fraction=f.txt", "-b", "4", "--replicates=r.txt", "--seed", "9",
    "-A", "a.txt", "-a", "list"};

TEST(ModelsE2E, SameBytesOnAnyThreadsAndEverySplitIntoBlocks) {
    // Five related genomes and one of unrelated sequence, so that some pairs have no estimate.
    auto set = RelatedSet(3, 4000, {0.01, 0.03, 0.05, 0.05, 0.1});
    set.push_back(RelatedSet(4, 4000, {0.0})[0]);
    set.back().first = "other.fa";
    std::string reference;
    for (const Words& extra :
         {Words{"-t", "1"}, Words{"-t", "6"}, Words{"-t", "3", "-m", "12600000"}}) {
        SCOPED_TRACE(extra[1] + (extra.size() > 2 ? " " + extra[3] : ""));
        const TempDir dir;
        WriteSet(dir, set);
        Words args = kModelRun;
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult run = run_velmor(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        if (reference.empty()) {
            reference = Outputs(dir, run);
        } else {
            EXPECT_EQ(Outputs(dir, run), reference);
        }
    }
    EXPECT_NE(reference.find("Velmor: 5 pairs have no estimate (too little homology found, or "
                             "saturated), nan in the matrix: s0.fa and other.fa, s1.fa and "
                             "other.fa, s2.fa and other.fa, ...."),
              std::string::npos)
        << reference;
}

TEST(ModelsE2E, EstimatesLieNearThePlantedDivergence) {
    const TempDir dir;
    WriteSet(dir, RelatedSet(5, 20000, {0.0, 0.02, 0.08}));
    const RunResult run =
        run_velmor(dir, {"-q", "-r", "-d", "-M", "raw", "-a", "list", "--fraction=f.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto p = Cells(dir.read("out.dist"));
    const auto fraction = Cells(dir.read("f.txt"));
    // Substitutions of the two descendants apart: about 2 %, 8 % and 2 + 8 - 4/3 x 2 x 8 %.
    const double expected[3][3] = {{0, 0.02, 0.08}, {0.02, 0, 0.0979}, {0.08, 0.0979, 0}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
            if (i == j) {
                EXPECT_EQ(p[i][j], "0");
                EXPECT_EQ(fraction[i][j], "1");
                continue;
            }
            EXPECT_NEAR(std::stod(p[i][j]), expected[i][j], 0.15 * expected[i][j]);
            EXPECT_EQ(p[i][j], p[j][i]);
            EXPECT_GT(std::stod(fraction[i][j]), 0.95);
        }
    }
}

TEST(ModelsE2E, UnrelatedSequencesHaveNoEstimateButTheAcsDistanceKeepsItsOwn) {
    const TempDir dir;
    dir.write("s0.fa", RelatedSet(6, 3000, {0.0})[0].second);
    dir.write("b.fa", RelatedSet(7, 3000, {0.0})[0].second);
    dir.write("list", "s0.fa\nb.fa\n");
    const RunResult jc = run_velmor(dir, {"-q", "-d", "-M", "jc", "-a", "list"});
    EXPECT_EQ(jc.status, 0);
    EXPECT_EQ(jc.err,
              "Velmor: 1 pair has no estimate (too little homology found, or saturated), nan in "
              "the matrix: s0.fa and b.fa.\n");
    EXPECT_EQ(dir.read("out.dist"), "\t2\ns0           0  nan   \nb            nan  0   \n");
    // The ACS distance with the fraction: the run's own distances, and nothing aligned.
    const RunResult acs = run_velmor(dir, {"-q", "-d", "-a", "list", "-o", "acs.dist"});
    const RunResult withFraction =
        run_velmor(dir, {"-q", "-d", "-a", "list", "-o", "both.dist", "--fraction=f.txt"});
    ASSERT_EQ(acs.status, 0);
    ASSERT_EQ(withFraction.status, 0) << withFraction.err;
    EXPECT_EQ(dir.read("both.dist"), dir.read("acs.dist"));
    EXPECT_EQ(dir.read("f.txt"), "\t2\ns0           1  0   \nb            0  1   \n");
}

TEST(ModelsE2E, ReplicatesKeepTheirCellsWhenTheListGrows) {
    const auto set = RelatedSet(8, 5000, {0.01, 0.04, 0.06, 0.02});
    for (const Words& model : {Words{"-M", "jc", "-d"}, Words{"-M", "acs"}}) {
        SCOPED_TRACE(model[1]);
        const TempDir dir;
        WriteSet(dir, set);
        dir.write("three", "s0.fa\ns1.fa\ns2.fa\n");
        Words args = {"-q", "-r", "-b", "3", "--seed", "11", "--replicates=r.txt"};
        args.insert(args.end(), model.begin(), model.end());
        Words three = args, four = args;
        three.insert(three.end(), {"-a", "three"});
        four.insert(four.end(), {"-a", "list"});
        ASSERT_EQ(run_velmor(dir, three).status, 0);
        const auto small = Cells(dir.read("r.txt"));
        ASSERT_EQ(run_velmor(dir, four).status, 0);
        const auto large = Cells(dir.read("r.txt"));
        // Three matrices of three rows, then three of four rows.
        ASSERT_EQ(small.size(), 9u);
        ASSERT_EQ(large.size(), 12u);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(small[r * 3 + i][j], large[r * 4 + i][j]) << r << i << j;
        // Replicates differ from one another and from nothing at all.
        EXPECT_NE(large[0], large[4]);
    }
}

TEST(ModelsE2E, MergedTilesAreTheWholeRun) {
    const auto set = RelatedSet(9, 3000, {0.01, 0.03, 0.05, 0.02, 0.07});
    const TempDir dir;
    WriteSet(dir, set);
    const Words options = {"-r", "-d", "-M", "jc", "--fraction=f.txt", "-b", "3", "--seed", "4"};
    Words whole = options;
    whole.insert(whole.end(),
                 {"-a", "list", "-A", "whole.acs", "--replicates=whole.rep", "-o", "whole.dist"});
    ASSERT_EQ(run_velmor(dir, whole).status, 0);
    const std::string wholeFraction = dir.read("f.txt");
    dir.remove("f.txt");
    Words merge = options;
    merge.insert(merge.end(), {"-a", "list", "--merge", "-A", "tiled.acs", "--replicates=tiled.rep",
                               "-o", "tiled.dist"});
    for (int i = 0; i < 3; ++i) {
        for (int j = i; j < 3; ++j) {
            Words tile = options;
            tile.insert(tile.end(), {"-q", "-a", "list", "--blocks=3",
                                     "--tile=" + std::to_string(i) + "," + std::to_string(j)});
            const RunResult run = run_velmor(dir, tile);
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            merge.push_back("tile-" + std::to_string(i) + "-" + std::to_string(j) + ".tile");
        }
    }
    EXPECT_FALSE(dir.exists("f.txt"));  // a tile keeps its fractions in its tile file
    const RunResult merged = run_velmor(dir, merge);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(dir.read("tiled.dist"), dir.read("whole.dist"));
    EXPECT_EQ(dir.read("tiled.acs"), dir.read("whole.acs"));
    EXPECT_EQ(dir.read("tiled.rep"), dir.read("whole.rep"));
    EXPECT_EQ(dir.read("f.txt"), wholeFraction);
}

TEST(ModelsE2E, CombinationsThatCannotRunAreRefusedFirst) {
    const TempDir dir;
    WriteSet(dir, RelatedSet(10, 500, {0.0, 0.1}));
    struct Case {
        Words args;
        std::string err;
    };
    const std::string prefix = "Velmor: ";
    const Case cases[] = {
        {{"-M", "jc"},
         "--model raw and jc and --fraction count substitutions between DNA letters: they need "
         "--dna-only (-d)."},
        {{"--fraction=f"},
         "--model raw and jc and --fraction count substitutions between DNA letters: they need "
         "--dna-only (-d)."},
        {{"-d", "-M", "raw", "-s", "3", "-P", "0.5"},
         "--model raw and jc, --fraction and --bootstrap measure whole sequences: they do not go "
         "with --samples, --sample-size or --portion."},
        {{"-b", "3", "--replicates=r", "-s", "3", "-S", "100"},
         "--model raw and jc, --fraction and --bootstrap measure whole sequences: they do not go "
         "with --samples, --sample-size or --portion."},
        {{"-d", "-M", "jc", "-n"},
         "--model raw and jc, --fraction and --bootstrap measure the match at every position: "
         "they do not go with --no-overlap (-n)."},
        {{"-b", "3"},
         "--bootstrap needs --replicates=filename, the file of its replicate matrices."},
        {{"-b", "3", "--blocks=2", "--tile=0,1"},
         "a bootstrap tile needs --seed, so that every tile draws the block weights one whole run "
         "would draw."},
        {{"-b", "3", "--seed", "1", "--blocks=2", "--tile=0,1", "--replicates=r"},
         "a bootstrap tile keeps its replicates in its tile file: --replicates goes with "
         "--merge."},
    };
    for (const Case& c : cases) {
        Words args = c.args;
        args.insert(args.end(), {"-a", "list"});
        std::string words;
        for (const std::string& w : args) words += " " + w;
        SCOPED_TRACE(words);
        const RunResult run = run_velmor(dir, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, prefix + c.err + "\n");
        EXPECT_FALSE(dir.exists("out.dist"));
        EXPECT_FALSE(dir.exists("s0.fa.cln"));
    }
    // A merge of tiles made with another model.
    ASSERT_EQ(run_velmor(dir, {"-q", "-a", "list", "--blocks=1", "--tile=0,0"}).status, 0);
    const RunResult merge =
        run_velmor(dir, {"-d", "-M", "jc", "-a", "list", "--merge", "tile-0-0.tile"});
    EXPECT_EQ(merge.status, 1);
    EXPECT_EQ(merge.err,
              "Velmor: this merge was made with other options than tile-0-0.tile (dna-only 1 "
              "there, 0 here).\n");
}

}  // namespace
