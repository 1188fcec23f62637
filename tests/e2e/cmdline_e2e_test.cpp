// The command line end to end: help and version texts, every class of option diagnostic with its
// exit status, and what happens to words that are not options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_velmor.hpp"

using velmor_test::run_program_as;
using velmor_test::run_velmor;
using velmor_test::TempDir;
using velmor_test::velmor_binary;

namespace {

// Runs the built program in a fresh temporary folder for each case and compares its output, error
// text, exit status and the files left behind. Help and version end with status 0, a rejected
// command line with 1, and a run that fails on its input files with 2. The tables hold the
// arguments beside the exact text expected, so a change of wording in the program has to be made
// here as well. Only the errors of the option scanner are checked loosely.
const char kVersion[] = "Velmor 1.2\n";

// Compared byte for byte, including the blank left at the end of a line where a description wraps.
// A new or reworded option needs the same change here.
const char kHelp[] =
    "Velmor 1.2\n"
    "\n"
    "This program is used to compute the estimated evolutionary distances between \n"
    "given sequence, using the ACS method....\n"
    "\n"
    "Usage: Velmor [OPTIONS]...\n"
    "\n"
    "  -h, --help                 Print help and exit\n"
    "  -V, --version              Print version and exit\n"
    "  -a, --arg-file=filename    Arguments file name, listing names of sequences \n"
    "                               files\n"
    "  -p, --path=path            Full working path  (default=`')\n"
    "  -o, --output=filename      Distance matrix output file  (default=`out.dist')\n"
    "  -A, --ACS-output=filename  ACS matrix output file  (default=`out.acs')\n"
    "  -n, --no-overlap           Turns on non-overlapping mode\n"
    "  -s, --samples=number       Number of samples to be taken (for \n"
    "                               sampling/bootstrapping)\n"
    "  -S, --sample-size=size     size of each sample. Alternatively use --portion.\n"
    "  -P, --portion=portion      The portion of the sample out of the whole \n"
    "                               sequence. Alternatively use --sample-size\n"
    "  -C, --clean-override       Override fasta headers and non-alphabet clean \n"
    "                               mechanism. Uses input unchanged\n"
    "  -r, --both-strands         Compare each sequence with both strands of the \n"
    "                               other (DNA)\n"
    "  -d, --dna-only             Only A, C, G, T (U as T) match; other letters end \n"
    "                               a match and are not counted\n"
    "  -L, --long-labels          Label matrix rows with whole file names (relaxed \n"
    "                               PHYLIP)\n"
    "  -m, --memory=SIZE          Memory to use at most, as 800M or 16G (default: \n"
    "                               what the machine has free)\n"
    "  -t, --threads=number       Number of threads to use at most (default: every \n"
    "                               CPU this process may run on)\n"
    "      --seed=number          Seed of the sampling windows, from 0 to 4294967295 \n"
    "                               (default: the current time)\n"
    "      --replicates=filename  Write the distance matrix of every sample to this \n"
    "                               file, one after another\n"
    "  -q, --quiet                No per-pair log, matrix listings or progress line; \n"
    "                               errors only\n"
    "  -i, --index-dir=folder     Folder for clean texts, suffix arrays and other \n"
    "                               derived files (default: beside each input)\n"
    "      --blocks=K             Split the list into K blocks of about equal \n"
    "                               length, for tiles\n"
    "      --tile=I,J             Compute only the cells between blocks I and J (0 \n"
    "                               <= I <= J < K) into a tile file\n"
    "      --tile-output=filename Tile file to write (default: tile-I-J.tile)\n"
    "      --merge                The words are tile files: merge them into the \n"
    "                               whole matrices\n"
    "      --dry-run              Print the memory each tile needs at most, and \n"
    "                               stop\n"
    "  -M, --model=NAME           Distance reported: acs (default), raw (substituted \n"
    "                               share of homologous sites) or jc (Jukes-Cantor \n"
    "                               substitutions per site)\n"
    "      --fraction=filename    Write the matrix of the share of each sequence \n"
    "                               that is homologous to the other (aligned \n"
    "                               fraction)\n"
    "  -b, --bootstrap=N          Number of bootstrap replicates of the distance \n"
    "                               matrix in whole-sequence mode, written to \n"
    "                               --replicates (with --seed)\n"
    "      --extends=filename     The list extends that of this tile file of a \n"
    "                               whole run: compute only the cells of the \n"
    "                               sequences after it (with --tile-output, keep \n"
    "                               the longer list's tile)\n"
    "  dist [OPTIONS] FILE...     As first word: distances of genomes (dist --help)\n";

// The quotes differ from those of the other diagnostics, which open with a backquote; the
// comparison is exact, so they must stay as they are.
const char kRequired[] = "velmor: '--arg-file' ('-a') option required\n";

// Brackets show where each word begins and ends: the arguments "-s" and "5 " give " [-s] [5 ]", so
// the trailing blank can be seen in a failure message.
std::string words_of(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& word : words) joined += " [" + word + "]";
    return joined;
}

// The scan stops at the first help or version option. Whatever follows is not looked at, be it an
// unknown option, a bad number or a repeated -a, and the missing --arg-file is not reported
// either.
TEST(CmdlineE2E, HelpAndVersionEndTheRunBeforeAnythingElse) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // "--he" works because the scanner accepts a prefix that fits a single long option. In the
    // "stray" case a plain word ahead of -h does not keep it from being found.
    const Case cases[] = {
        {{"--help"}, kHelp},
        {{"-h"}, kHelp},
        {{"--he"}, kHelp},
        {{"-a", "missing.txt", "-h", "--bogus", "-s", "abc"}, kHelp},
        {{"stray", "-h"}, kHelp},
        {{"--version"}, kVersion},
        {{"-V", "-a", "l", "-a", "l"}, kVersion},
        {{"-s", "3", "-V"}, kVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words_of(c.args));
        TempDir dir;
        const auto run = run_velmor(dir, c.args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        // The folder starts empty, so this shows that the run wrote nothing at all, neither
        // matrices nor derived files.
        EXPECT_TRUE(dir.files().empty());
    }
}

// Each diagnostic goes to the error stream while standard output stays empty, and the status is 1
// whatever the kind of error.
TEST(CmdlineE2E, OptionErrorsEndTheRunWithTheirDiagnostic) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // 4294967296 is 2^32, which 32 bits would turn into 0, and 4294967297 would become 1. Signs
    // are refused as well, though the C conversion functions accept "-1" for unsigned numbers. For
    // tiles, two blocks are numbered 0 and 1, so "1,2" names one that does not exist, and "1,0"
    // breaks the order I <= J. An option without a short form is named by its long form alone.
    const Case cases[] = {
        {{}, kRequired},
        {{"-n", "-s", "3"}, kRequired},
        {{"-a", "list.txt", "--arg-file=list.txt"},
         "velmor: `--arg-file' (`-a') option given more than once\n"},
        {{"-a", "list.txt", "-C", "--clean-override"},
         "velmor: `--clean-override' (`-C') option given more than once\n"},
        {{"-a", "list.txt", "--samples=abc"}, "velmor: invalid numeric value: abc\n"},
        {{"-a", "list.txt", "-S", "12x"}, "velmor: invalid numeric value: 12x\n"},
        {{"-a", "list.txt", "-s", "5 "}, "velmor: invalid numeric value: 5 \n"},
        {{"-a", "list.txt", "--portion", "abc"}, "velmor: invalid numeric value: abc\n"},
        // Numbers that do not fit their option are refused, never wrapped into another value.
        {{"-a", "list.txt", "-s", "1", "-S", "4294967296"},
         "velmor: invalid numeric value: 4294967296\n"},
        {{"-a", "list.txt", "--samples=4294967297", "-S", "5"},
         "velmor: invalid numeric value: 4294967297\n"},
        {{"-a", "list.txt", "--seed=4294967296"}, "velmor: invalid numeric value: 4294967296\n"},
        {{"-a", "list.txt", "--seed", "-1"}, "velmor: invalid numeric value: -1\n"},
        {{"-a", "list.txt", "-t", "-2"}, "velmor: invalid numeric value: -2\n"},
        {{"-a", "list.txt", "--memory=12Q"}, "velmor: invalid numeric value: 12Q\n"},
        {{"-a", "list.txt", "--blocks=0"}, "velmor: invalid numeric value: 0\n"},
        {{"-a", "list.txt", "--blocks=2", "--tile=1,2"}, "velmor: invalid numeric value: 1,2\n"},
        {{"-a", "list.txt", "--tile=1,0"}, "velmor: invalid numeric value: 1,0\n"},
        {{"-a", "list.txt", "--seed=1", "--seed=2"},
         "velmor: `--seed' option given more than once\n"},
        // An error met before --help wins over it.
        {{"-a", "list.txt", "-a", "list.txt", "--help"},
         "velmor: `--arg-file' (`-a') option given more than once\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words_of(c.args));
        TempDir dir;
        // The list exists, though empty, so that a missing file cannot be the reason for the
        // failure.
        dir.write("list.txt", "");
        const auto run = run_velmor(dir, c.args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 1);
        // Only the list is left: the run ended before it created any output file.
        EXPECT_EQ(dir.files(), std::vector<std::string>{"list.txt"});
    }
}

// The first word of the list is handed over as the program's own name, while the file that runs is
// still the built binary. The diagnostic repeats that word whole, folder part included, and does
// not shorten it to a base name.
TEST(CmdlineE2E, DiagnosticsNameTheProgramAsInvoked) {
    TempDir dir;
    // A bad number is enough to get a diagnostic, and it is reported ahead of the missing
    // --arg-file.
    const auto run = run_program_as(dir, velmor_binary(), {"./tools/my-velmor", "-s", "x"});
    EXPECT_EQ(run.err, "./tools/my-velmor: invalid numeric value: x\n");
    EXPECT_EQ(run.status, 1);
}

// The scanner's own wording belongs to the platform; only that it complained is checked.
TEST(CmdlineE2E, ScannerErrorsEndTheRun) {
    // One scanner error in each: an unknown long option, an unknown short one, an option without
    // its argument, and an ambiguous prefix.
    const std::vector<std::vector<std::string>> cases = {
        {"-a", "list.txt", "--bogus"},
        {"-x", "-a", "list.txt"},
        {"-a"},
        {"-a", "list.txt", "--sam=3"},  // prefix of both --samples and --sample-size
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(words_of(args));
        TempDir dir;
        dir.write("list.txt", "");
        const auto run = run_velmor(dir, args);
        EXPECT_EQ(run.out, "");
        // The wording varies between C libraries, so any text will do, but silence would not.
        EXPECT_NE(run.err, "");
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(dir.exists("out.dist"));
    }
}

// An empty list adds no names, so the two plain words form the whole list, in the order given;
// "list.txt" belongs to -a and is not among them.
TEST(CmdlineE2E, WordsThatAreNotOptionsAreFastaNames) {
    // Words anywhere among the options, after the argument file's names: none of them exists.
    TempDir dir;
    dir.write("list.txt", "");
    const auto run = run_velmor(dir, {"stray.fa", "-a", "list.txt", "other", "-n"});
    // The pairs go row by row. The first is stray.fa with itself, which is settled without opening
    // the file, so its absence goes unnoticed. The second needs the text of stray.fa, and the run
    // ends in the middle of cleaning it, which is why the expected output stops without a line
    // end.
    EXPECT_EQ(run.out,
              "Reading files: stray.fa (seq A) and stray.fa (seq B).\nSame files...\n"
              "Reading files: stray.fa (seq A) and other (seq B).\ncleaning fasta.");
    EXPECT_EQ(run.err, "CFastaCleaner: Error opening fasta fileFilename: stray.fa\n");
    // The command line itself was accepted, so this is the status of a failed run, 2, and not the
    // 1 of an option error.
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(dir.exists("out.dist"));
}

// Writing to /dev/full fails with "no space left on device". Since output is buffered, the failure
// may show only when the buffer is flushed, so the program has to check that step before it
// reports success.
TEST(CmdlineE2E, HelpThatCannotBeWrittenIsNoSuccess) {
    TempDir dir;
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // The shell takes the first word after its script as $0, which passes the binary's path
        // without any quoting of its own. The script is a single command, so the shell's status is
        // that of the program.
        const auto run = velmor_test::run_program(
            dir, {"sh", "-c", std::string("\"$0\" ") + option + " > /dev/full",
                  velmor_test::velmor_binary()});
        EXPECT_EQ(run.status, 1);
    }
}

}  // namespace
