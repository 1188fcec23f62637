// Real genomes through the real binary: opposite orientation, ambiguous letters, gzipped input,
// clean files that follow their FASTA files, and row labels that stay apart.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "gzip_text.hpp"
#include "run_velmor.hpp"

namespace {

using engine_test::Form;
using velmor_test::Gzip;
using velmor_test::run_velmor;
using velmor_test::RunResult;
using velmor_test::TempDir;

std::string ReadExample(const std::string& name) {
    std::ifstream in(std::string(VELMOR_EXAMPLES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The FASTA file of one record holding the opposite strand of fasta's single record.
std::string OppositeStrandFasta(const std::string& fasta) {
    const std::size_t body = fasta.find('\n') + 1;
    std::string letters;
    for (std::size_t i = body; i < fasta.size(); ++i)
        if (fasta[i] != '\n' && fasta[i] != '\r')
            letters += static_cast<char>(std::toupper(static_cast<unsigned char>(fasta[i])));
    const std::string reverse = engine_test::ReferenceReverseStrand(letters);
    std::string out = fasta.substr(0, body);
    for (std::size_t i = 0; i < reverse.size(); i += 60) out += reverse.substr(i, 60) + "\n";
    return out;
}

// The distance in row 0, column 1 of the printed (symmetrised) distance matrix.
std::string PrintedDistance(const RunResult& run) {
    std::ostringstream cell;
    cell << engine_e2e::ReadListing(run.out, "Distance matrix:").at(0).at(1);
    return cell.str();
}

// The README's example: mouse against human as given, and with the mouse genome stored on its
// opposite strand. Comparing both strands gives the same bytes for either orientation.
TEST(RealGenomesE2E, OppositeOrientationGivesTheForwardResultWithBothStrands) {
    const std::string human = ReadExample("humanMito.fa");
    const std::string mouse = ReadExample("mouseMito.fa");
    ASSERT_FALSE(human.empty());
    ASSERT_FALSE(mouse.empty());
    TempDir forward;
    TempDir opposite;
    for (const TempDir* dir : {&forward, &opposite}) {
        dir->write("humanMito.fa", human);
        dir->write("mouseMito.fa", dir == &forward ? mouse : OppositeStrandFasta(mouse));
        dir->write("list", "humanMito.fa mouseMito.fa\n");
    }
    const std::vector<std::vector<std::string>> options = {
        {"-r"}, {"-r", "-d"}, {"--both-strands", "-n"}};
    for (const auto& extra : options) {
        std::vector<std::string> args = {"-a", "list"};
        args.insert(args.end(), extra.begin(), extra.end());
        SCOPED_TRACE(extra.size() > 1 ? extra[0] + " " + extra[1] : extra[0]);
        const RunResult one = run_velmor(forward, args);
        const RunResult two = run_velmor(opposite, args);
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(one.err, "");
        EXPECT_EQ(two.out, one.out);
        EXPECT_EQ(two.err, one.err);
        EXPECT_EQ(two.status, one.status);
        EXPECT_EQ(opposite.read("out.dist"), forward.read("out.dist"));
        if (extra.size() == 1) {
            EXPECT_EQ(PrintedDistance(one), "1.69143");
        }
    }
    // The figures of the README, without the option.
    EXPECT_EQ(PrintedDistance(run_velmor(forward, {"-a", "list"})), "1.75526");
    EXPECT_EQ(PrintedDistance(run_velmor(opposite, {"-a", "list"})), "2.11481");
    // Each form keeps its own suffix array file beside the clean file.
    for (const char* file : {"mouseMito.fa.cln.array", "mouseMito.fa.cln.both.array",
                             "mouseMito.fa.cln.dna.both.array"})
        EXPECT_TRUE(forward.exists(file)) << file;
}

// Random multi-record FASTA files with IUPAC letters, some of them gzipped, in every form and
// both modes: the listings are those of brute-force matching over the plain clean texts.
TEST(RealGenomesE2E, RandomFastaSetsInEveryFormMatchBruteForce) {
    const std::uint32_t seed = engine_test::TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 random(seed);
    const std::string letters = "ACGTacgtuNn";
    const std::string ambiguous = "RYKMBVDHSW";
    const Form forms[] = {{true, false}, {false, true}, {true, true}};
    for (int round = 0; round < 4; ++round) {
        TempDir dir;
        std::vector<std::string> names;
        std::vector<std::string> texts;
        std::string list;
        for (int f = 0; f < 3; ++f) {
            std::string fasta;
            std::string clean;
            for (int r = 1 + random() % 3; r > 0; --r) {
                fasta += ">rec " + std::to_string(r) + "\n";
                clean += "#";
                // Every record holds an A, so that DNA-only has something to compare.
                fasta += "A";
                clean += "A";
                for (int k = random() % 80; k > 0; --k) {
                    // Ambiguity codes at every sixteenth letter at most: a tenth of them would
                    // read as protein, which -r and -d refuse.
                    const bool mixed = round % 2 == 0 && k % 16 == 0 && random() % 2 == 0;
                    const char c = mixed ? ambiguous[random() % ambiguous.size()]
                                         : letters[random() % (round % 2 ? 8 : letters.size())];
                    fasta += c;
                    clean += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                fasta += "\n";
            }
            clean += "#";
            const bool zipped = f == 1;
            const std::string name = "s" + std::to_string(f) + (zipped ? ".fa.gz" : ".fa");
            dir.write(name, zipped ? Gzip(fasta) : fasta);
            names.push_back(name);
            texts.push_back(clean);
            list += name + "\n";
        }
        dir.write("list", list);
        for (Form form : forms) {
            for (bool noOverlap : {false, true}) {
                std::vector<std::string> args = {"-a", "list"};
                if (form.both) args.push_back("-r");
                if (form.dna) args.push_back("-d");
                if (noOverlap) args.push_back("-n");
                SCOPED_TRACE("round " + std::to_string(round) + (form.both ? " -r" : "") +
                             (form.dna ? " -d" : "") + (noOverlap ? " -n" : ""));
                const RunResult run = run_velmor(dir, args);
                EXPECT_EQ(run.status, 0) << run.out;
                const std::string listings =
                    engine_e2e::WholeSequenceListings(names, texts, noOverlap, form);
                ASSERT_GE(run.out.size(), listings.size());
                EXPECT_EQ(run.out.substr(run.out.size() - listings.size()), listings);
            }
        }
        for (std::size_t f = 0; f < names.size(); ++f)
            EXPECT_EQ(dir.read(names[f] + ".cln"), texts[f]);
    }
}

TEST(RealGenomesE2E, GzipInputAndItsFailures) {
    const std::string fasta = ">a\nACGTTGCAACGGT\n>b\nTTGACCA\n";
    TempDir plain;
    TempDir zipped;
    plain.write("a.fa", fasta);
    zipped.write("a.fa.gz", Gzip(fasta.substr(0, 20)) + Gzip(fasta.substr(20)));
    for (const TempDir* dir : {&plain, &zipped}) {
        dir->write("b.fa", ">b\nACGTTGAACGG\n");
        dir->write("list", std::string(dir == &plain ? "a.fa" : "a.fa.gz") + " b.fa\n");
    }
    const RunResult one = run_velmor(plain, {"-a", "list"});
    const RunResult two = run_velmor(zipped, {"-a", "list"});
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(two.err, "");
    // The label drops ".gz": the whole matrix file is that of the plain input.
    EXPECT_EQ(zipped.read("out.dist"), plain.read("out.dist"));
    EXPECT_EQ(zipped.read("a.fa.gz.cln"), plain.read("a.fa.cln"));

    TempDir cut;
    cut.write("a.fa.gz", Gzip(fasta).substr(0, 25));
    cut.write("b.fa", ">b\nACGT\n");
    cut.write("list", "a.fa.gz b.fa\n");
    const RunResult failed = run_velmor(cut, {"-a", "list"});
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.out,
              "Reading files: a.fa.gz (seq A) and a.fa.gz (seq B).\nSame files...\n"
              "Reading files: a.fa.gz (seq A) and b.fa (seq B).\n"
              "cleaning fasta.CFastaCleaner: Cleaning file a.fa.gz...\n");
    EXPECT_EQ(failed.err, "CFastaCleaner: Truncated gzip data in fasta file\nFilename: a.fa.gz\n");
    EXPECT_EQ(cut.files(), (std::vector<std::string>{"a.fa.gz", "b.fa", "list"}));
}

TEST(RealGenomesE2E, DnaOnlySequenceWithoutLettersEndsTheRun) {
    TempDir dir;
    dir.write("a.fa", ">a\nACGT\n");
    // Nine tenths N, so that it is DNA without a letter compared.
    dir.write("n.fa", ">n\nNNNNNNNNNNNNNNNNNNRY\n");
    dir.write("list", "a.fa n.fa\n");
    const RunResult run = run_velmor(dir, {"-a", "list", "-d"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const std::string last =
        "CPWDistanceCalculator: n.fa holds no A, C, G, T or U to compare "
        "with --dna-only. Bailing out...\n";
    ASSERT_GE(run.out.size(), last.size());
    EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last);
    EXPECT_FALSE(dir.exists("out.dist"));
}

// A FASTA file changed after its clean file was made is cleaned again; one that is gone leaves
// its clean file in use.
TEST(RealGenomesE2E, CleanFileFollowsItsFastaFile) {
    namespace fs = std::filesystem;
    TempDir dir;
    dir.write("a.fa", ">a\nACGTACGT\n");
    dir.write("b.fa", ">b\nACGTTT\n");
    dir.write("list", "a.fa b.fa\n");
    ASSERT_EQ(run_velmor(dir, {"-a", "list"}).status, 0);
    dir.write("a.fa", ">a\nTTTTGG\n");
    fs::last_write_time(dir.file("a.fa.cln"),
                        fs::last_write_time(dir.file("a.fa")) - std::chrono::seconds(10));
    const std::vector<std::string> names = {"a.fa", "b.fa"};
    const std::string listings =
        engine_e2e::WholeSequenceListings(names, {"#TTTTGG#", "#ACGTTT#"}, false);
    const RunResult changed = run_velmor(dir, {"-a", "list"});
    EXPECT_EQ(changed.out.substr(0, changed.out.find("Distance matrix:")),
              "Reading files: a.fa (seq A) and a.fa (seq B).\nSame files...\n"
              "Reading files: a.fa (seq A) and b.fa (seq B).\n"
              "cleaning fasta.CFastaCleaner: Cleaning file a.fa...Done.\nDone reading. \n"
              "Reading files: b.fa (seq A) and a.fa (seq B).\n"
              "cleaning fasta.Constructing suffix array...Writing to file...Done.\n"
              "Done reading. \n"
              "Reading files: b.fa (seq A) and b.fa (seq B).\nSame files...\n");
    EXPECT_EQ(changed.out.substr(changed.out.find("Distance matrix:")), listings);
    EXPECT_EQ(dir.read("a.fa.cln"), "#TTTTGG#");

    dir.remove("a.fa");
    const RunResult gone = run_velmor(dir, {"-a", "list"});
    EXPECT_EQ(gone.status, 0);
    EXPECT_EQ(gone.out.find("Cleaning file"), std::string::npos);
    EXPECT_EQ(gone.out.substr(gone.out.find("Distance matrix:")), listings);
}

TEST(RealGenomesE2E, LongLabelsAndLabelsThatClash) {
    TempDir dir;
    dir.write("KSA-CAMEL-1.fa", ">b\nACGTTT\n");
    dir.write("KSA-CAMEL-2.fa.gz", Gzip(">c\nACGTTA\n"));
    dir.write("x/tree(v2);a,b:c.fa", ">d\nACG\n");
    dir.write("list", "KSA-CAMEL-1.fa KSA-CAMEL-2.fa.gz x/tree(v2);a,b:c.fa x/tree(v2);a,b:c.fa\n");
    const RunResult shortRun = run_velmor(dir, {"-a", "list"});
    EXPECT_EQ(shortRun.status, 0);
    // A file listed twice is no clash.
    EXPECT_EQ(shortRun.err,
              "Velmor: warning: rows of different files get the same label in the matrix files: "
              "\"KSA-CAMEL-\" for KSA-CAMEL-1.fa, KSA-CAMEL-2.fa.gz (--long-labels keeps whole "
              "names).\n");
    const std::string shortFile = dir.read("out.dist");

    const RunResult longRun = run_velmor(dir, {"-a", "list", "--long-labels"});
    EXPECT_EQ(longRun.status, 0);
    EXPECT_EQ(longRun.err, "");
    const std::size_t listings = shortRun.out.find("Distance matrix:");
    EXPECT_EQ(longRun.out.substr(longRun.out.find("Distance matrix:")),
              shortRun.out.substr(listings));
    // The same cells, behind whole labels padded to the longest plus one, with the characters
    // that Newick gives a meaning to as "_".
    std::istringstream shortRows(shortFile);
    std::string row;
    std::getline(shortRows, row);
    std::string expected = row + "\n";
    for (const char* label :
         {"KSA-CAMEL-1    ", "KSA-CAMEL-2    ", "tree_v2__a_b_c ", "tree_v2__a_b_c "}) {
        std::getline(shortRows, row);
        expected += label + row.substr(13) + "\n";
    }
    EXPECT_EQ(dir.read("out.dist"), expected);
}

}  // namespace
