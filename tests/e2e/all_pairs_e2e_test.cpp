// Runs measured all at once: the same bytes (console, matrices, derived files) on one CPU and
// on all, with any thread count and with a memory budget that forces blocks; a budget that
// cannot be met is refused with its figures; sampling windows depend on the seed only; with
// both strands and DNA only, the very bytes of the pair-by-pair calculators.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "engine_support.hpp"
#include "reference/pw_distance_calculator.hpp"
#include "reference/samples_distance_calculator.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::RunResult;
using velmor_test::TempDir;

// Five related multi-record sequences (one a copy of another under a different name), a
// repetitive one and the list naming them.
void WriteSet(const TempDir& dir) {
    std::mt19937 random(11);
    std::string ancestor;
    for (int i = 0; i < 6000; ++i) ancestor += "ACGT"[random() % 4];
    std::string list;
    for (int k = 0; k < 5; ++k) {
        std::string seq = ancestor;
        for (char& c : seq)
            if (random() % 10 == 0) c = "ACGT"[random() % 4];
        const std::string name = "s" + std::to_string(k) + ".fa";
        dir.write(name, ">one\n" + seq.substr(0, 2500) + "\n>two\n" + seq.substr(2500) + "\n");
        list += name + " ";
    }
    dir.write("copy.fa", ">one\n" + ancestor + "\n");
    dir.write("copy2.fa", ">one\n" + ancestor + "\n");
    dir.write("rep.fa", ">rep\n" + std::string(3000, 'A') + "\n");
    dir.write("list", list + "copy.fa rep.fa copy2.fa s1.fa\n");
}

// Everything a run leaves: its output, status and every file.
std::string Everything(const TempDir& dir, const RunResult& run) {
    std::string all = run.out + "\n--\n" + run.err + "\n--" + std::to_string(run.status);
    for (const std::string& name : dir.files())
        all += "\n--" + name + "\n" + velmor_test::ComparableContent(name, dir.read(name));
    return all;
}

RunResult RunIn(const TempDir& dir, const std::vector<std::string>& args, bool oneCpu = false) {
    std::vector<std::string> argv;
    if (oneCpu) argv = {"taskset", "-c", "0"};
    argv.push_back(velmor_test::velmor_binary());
    argv.insert(argv.end(), args.begin(), args.end());
    return velmor_test::run_program(dir, argv);
}

// The "needs at least" figure of a refused budget.
std::string NeededBytes(const std::string& out) {
    const std::string mark = "needs at least ";
    const std::size_t at = out.find(mark);
    if (at == std::string::npos) return "";
    return out.substr(at + mark.size(), out.find(' ', at + mark.size()) - at - mark.size());
}

TEST(AllPairsE2E, SameBytesOnOneCpuAllCpusAnyThreadsAndInBlocks) {
    const std::vector<std::vector<std::string>> modes = {
        {"-a", "list", "-A", "out.acs"},
        {"-a", "list", "-A", "out.acs", "-n"},
        {"-a", "list", "-A", "out.acs", "-s", "7", "-S", "1000", "--seed", "42"},
        {"-a", "list", "-A", "out.acs", "-n", "-s", "5", "-P", "0.3", "--seed", "9"},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.size());
        TempDir base;
        WriteSet(base);
        const RunResult reference = RunIn(base, mode, true);
        ASSERT_EQ(reference.status, 0) << reference.out;
        const std::string expected = Everything(base, reference);

        // Warm and cold runs, on every CPU, on 3 threads, and with the least memory that the
        // smallest block needs (so the texts are split into several blocks).
        TempDir refused;
        WriteSet(refused);
        std::vector<std::string> tight = mode;
        tight.insert(tight.end(), {"-t", "3", "-m", "1"});
        const RunResult small = RunIn(refused, tight);
        EXPECT_EQ(small.status, 2);
        const std::string needed = NeededBytes(small.out);
        ASSERT_FALSE(needed.empty()) << small.out;
        tight.back() = needed;

        for (const auto& extra : std::vector<std::vector<std::string>>{{}, {"-t", "3"}, tight}) {
            std::vector<std::string> args = mode;
            args.insert(args.end(), extra.begin() + (extra == tight ? mode.size() : 0),
                        extra.end());
            TempDir cold;
            WriteSet(cold);
            EXPECT_EQ(Everything(cold, RunIn(cold, args)), expected) << args.back();
            const RunResult warm = RunIn(base, args);
            EXPECT_EQ(warm.status, 0);
            EXPECT_EQ(Everything(base, warm).substr(warm.out.size()),
                      expected.substr(reference.out.size()));
        }
    }
}

TEST(AllPairsE2E, BudgetThatCannotBeMetIsRefusedWithItsFigures) {
    TempDir dir;
    WriteSet(dir);
    const RunResult run = RunIn(dir, {"-a", "list", "-m", "1000"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "");
    // The pair loop's messages come first, all of them, then the refusal.
    const std::string last = "Reading files: s1.fa (seq A) and s1.fa (seq B).\nSame files...\n";
    ASSERT_NE(run.out.rfind(last), std::string::npos);
    const std::string refusal = run.out.substr(run.out.rfind(last) + last.size());
    EXPECT_EQ(refusal.rfind("CMatrixGenerator: Not enough memory: this run needs at least ", 0), 0u)
        << refusal;
    EXPECT_NE(refusal.find("but may use 1000 bytes (--memory). Bailing out...\n"),
              std::string::npos)
        << refusal;
    EXPECT_FALSE(dir.exists("out.dist"));
}

TEST(AllPairsE2E, EveryColumnSeesTheSameWindowsOfA) {
    // copy.fa and copy2.fa hold the same text: each window of a row gives both the same values.
    TempDir dir;
    WriteSet(dir);
    const RunResult run =
        RunIn(dir, {"-a", "list", "-A", "out.acs", "-s", "3", "-S", "500", "--seed", "5"});
    ASSERT_EQ(run.status, 0);
    std::istringstream acs(dir.read("out.acs"));
    std::string line;
    std::getline(acs, line);
    std::vector<std::vector<std::string>> rows;
    while (std::getline(acs, line)) {
        std::istringstream cells(line);
        std::vector<std::string> row;
        for (std::string cell; cells >> cell;) row.push_back(cell);
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 9u);
    // Columns: label, then s0..s4, copy, rep, copy2, s1 (positions 1..9).
    for (std::size_t r : {0, 1, 2, 3, 4, 6}) {
        EXPECT_EQ(rows[r][6], rows[r][8]) << r;
        if (r != 1) {
            EXPECT_EQ(rows[r][2], rows[r][9]) << r;
        }
    }
}

// Random FASTA files with IUPAC letters, lower case, U and N runs in several records, one on
// the opposite strand of another, one a copy under another name, and a list naming one twice.
// Ambiguity codes stay few enough (about 4 % after two rounds of change) that no file reads as
// protein under -r or -d, whatever the seed.
std::vector<std::string> WriteFormsSet(const TempDir& dir, std::mt19937& random) {
    std::string ancestor;
    for (int i = 0; i < 1200; ++i) ancestor += "ACGT"[random() % 4];
    auto mutated = [&](const std::string& from) {
        std::string seq = from;
        for (std::size_t i = 0; i < seq.size(); ++i) {
            if (random() % 24 == 0) seq[i] = "ACGTUNRYKMSWBDHVacgtn"[random() % 21];
            if (random() % 300 == 0) seq.replace(i, 0, std::string(random() % 40, 'N'));
        }
        return seq;
    };
    auto fasta = [&](const std::string& seq) {
        const std::size_t cut = 200 + random() % (seq.size() - 400);
        return ">one\n" + seq.substr(0, cut) + "\n>two\n" + seq.substr(cut) + "\n";
    };
    std::string upper = mutated(ancestor);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string first = fasta(mutated(ancestor));
    dir.write("s0.fa", first);
    dir.write("s1.fa", fasta(engine_test::ReferenceReverseStrand(upper)));
    dir.write("s2.fa", fasta(mutated(mutated(ancestor.substr(300)))));
    dir.write("copy.fa", first);
    return {"s0.fa", "s1.fa", "s2.fa", "copy.fa", "s0.fa"};
}

// A pair loop in the manner of the pair-by-pair run, in this process, in dir: the console text
// of its pairs and its listings.
std::string PairByPair(const TempDir& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& files) {
    std::vector<std::string> words = {"velmor"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    gengetopt_args_info options;
    EXPECT_EQ(cmdline_parser(static_cast<int>(argv.size()), argv.data(), &options), 0);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::size_t n = files.size();
    engine_e2e::Matrix distance(n, std::vector<double>(n, 0.0));
    engine_e2e::Matrix acs = distance;
    testing::internal::CaptureStdout();
    if (options.samples_given == 0) {
        CPWDistanceCalculator calculator(options);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                calculator.Load(files[i], files[j]);
                if (!calculator.IsLoaded()) {
                    std::cout << "Same files..." << std::endl;
                } else {
                    calculator.ComputeMatches();
                }
                distance[i][j] = calculator.GetDistance();
                acs[i][j] = calculator.GetACSLength();
            }
        }
    } else {
        CSamplesDistanceCalculator calculator(options,
                                              static_cast<std::uint32_t>(options.seed_arg));
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                calculator.ResetSampling();
                calculator.Load(files[i], files[j]);
                if (calculator.IsLoaded()) calculator.PrepareSampling(files[i]);
                for (std::int32_t s = 0; i != j && s < options.samples_arg; ++s)
                    calculator.TakeSample(static_cast<std::uint32_t>(i), s);
                distance[i][j] = calculator.MeanDistance();
                acs[i][j] = calculator.MeanACSLength();
            }
        }
    }
    const std::string out = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(before);
    cmdline_parser_free(&options);
    return out + engine_e2e::Listings(distance, acs);
}

// Both strands, DNA only and both, in whole-sequence, non-overlapping and sampling mode, on one
// thread and on several: the console text, the derived files (each form's suffix array files)
// and the listings of the run are those of the pair-by-pair calculators.
TEST(AllPairsE2E, FormsGiveThePairByPairBytes) {
    const std::uint32_t seed = engine_test::TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    const std::vector<std::vector<std::string>> modes = {
        {},
        {"-n"},
        {"-s", "3", "-S", "300", "--seed", "7"},
        {"-n", "-s", "4", "-P", "0.4", "--seed", "3"}};
    const std::vector<std::vector<std::string>> forms = {{"-r"}, {"-d"}, {"-r", "-d"}};
    for (const auto& mode : modes) {
        for (const auto& form : forms) {
            std::vector<std::string> args = {"-a", "list"};
            args.insert(args.end(), mode.begin(), mode.end());
            args.insert(args.end(), form.begin(), form.end());
            std::string trace;
            for (const std::string& arg : args) trace += " " + arg;
            SCOPED_TRACE(trace);
            std::mt19937 random(seed);
            TempDir reference;
            const std::vector<std::string> files = WriteFormsSet(reference, random);
            std::string list;
            for (const std::string& file : files) list += file + "\n";
            reference.write("list", list);
            const std::string expected = PairByPair(reference, args, files);
            for (const char* threads : {"1", "4"}) {
                TempDir dir;
                std::mt19937 again(seed);
                WriteFormsSet(dir, again);
                dir.write("list", list);
                std::vector<std::string> run = args;
                run.insert(run.end(), {"-t", threads});
                const RunResult result = RunIn(dir, run);
                EXPECT_EQ(result.status, 0);
                EXPECT_EQ(result.err, "");
                EXPECT_EQ(result.out, expected) << threads << " threads";
                dir.remove("out.dist");
                EXPECT_EQ(dir.files(), reference.files());
                for (const std::string& name : reference.files())
                    EXPECT_EQ(velmor_test::ComparableContent(name, dir.read(name)),
                              velmor_test::ComparableContent(name, reference.read(name)))
                        << name;
            }
        }
    }
}

}  // namespace
