// velmor dist through the real binary: its defaults are the long command line of the other
// interface (the same bytes), each format read back, every refused input with its message and
// status before any work, standard input as a FASTA file, a pipe into a tree program, nothing
// left beside the inputs, and the first word "dist" as the only way in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gzip_text.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::run_velmor;
using velmor_test::RunResult;
using velmor_test::TempDir;
using Words = std::vector<std::string>;

// The names stand in alphabetical order, and several tests lean on that: listings of the folder
// are compared with the same four names in this order, and row i of a matrix is taken as the
// genome at position i. A shell glob such as *.fa also expands to this order. A genome added here
// must be added to the expected listings as well, and the expected "\t4\n" headers change with the
// count.
const Words kGenomes = {"chickenMito.fa", "fuguMito.fa", "humanMito.fa", "mouseMito.fa"};

// Reads a whole example genome byte for byte from the folder that the build passes in as
// VELMOR_EXAMPLES. If the file cannot be opened the result is an empty string, with no failure
// here; the trouble then shows up later, in the run that gets the empty genome.
std::string Example(const std::string& name) {
    std::ifstream in(std::string(VELMOR_EXAMPLES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test works on copies in its own temporary folder, so files that a run leaves beside its
// inputs can be listed and never land in the example folder.
void WriteGenomes(const TempDir& dir) {
    for (const std::string& name : kGenomes) dir.write(name, Example(name));
}

// The first list is taken by value, so the caller's words stay unchanged and calls can be nested:
// With(With({"dist"}, {"-m", "raw"}), kGenomes) gives dist, -m, raw and then the four file names.
Words With(Words words, const Words& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// velmor through the shell, for pipes and redirections.
RunResult RunShell(const TempDir& dir, const std::string& command) {
    // The whole command is a single argument of sh -c, so globs, pipes and redirections are the
    // shell's work. The status that comes back is the shell's, which for a pipeline is that of its
    // last program.
    return velmor_test::run_program(dir, {"sh", "-c", command});
}

// The single quotes keep a path with spaces or other shell characters together as one word.
std::string Velmor() { return std::string("'") + velmor_test::velmor_binary() + "'"; }

// The rows of a matrix file: label, then its cells.
std::vector<std::vector<std::string>> Rows(const std::string& matrix) {
    // Cells stay text, so comparing two rows also compares how the numbers are printed. Cell j of
    // a row stands at index j + 1, after the label.
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(matrix);
    std::string line;
    while (std::getline(in, line)) {
        // The count line of a matrix starts with a tab ("\t4\n") and is dropped here, as are blank
        // lines. Text that holds several matrices one after another therefore yields just the rows
        // of all of them.
        if (line.empty() || line[0] == '\t') continue;
        // Splitting at any run of blanks ignores the padding between label and cells, which works
        // as long as a label has no blank in it.
        std::istringstream words(line);
        std::vector<std::string> row;
        std::string word;
        while (words >> word) row.push_back(word);
        rows.push_back(row);
    }
    return rows;
}

// The lines of a tab-separated table, each cut at its tabs.
std::vector<std::vector<std::string>> Table(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Cutting at every single tab, not at runs of blanks, keeps empty fields: "a\t\tb" gives
        // "a", "" and "b", so a missing value cannot shift the later columns to the left.
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        // What follows the last tab is a field too, even when it is empty; a line without a tab
        // gives one field.
        fields.push_back(line.substr(start));
        lines.push_back(fields);
    }
    return lines;
}

TEST(DistE2E, DefaultsAreTheLongCommandLineAndLeaveNothingBesideTheInputs) {
    TempDir dir;
    WriteGenomes(dir);
    // Each pair states what a dist option means in terms of the other command line. A plain dist
    // equals -r -d -M jc; --forward-only takes away -r, --all-letters takes away -d, and the acs
    // model is the run without -M. The pair with -t 6 against no -t at all also holds the output
    // to the same bytes whatever the number of threads.
    const struct {
        Words dist;     // after "dist" and before the files
        Words classic;  // the other command line's options for the same run
    } cases[] = {
        {{}, {"-r", "-d", "-M", "jc", "-L", "-o", "-", "-q"}},
        {{"-t", "1"}, {"-r", "-d", "-M", "jc", "-L", "-o", "-", "-q", "-t", "1"}},
        {{"-t", "6"}, {"-r", "-d", "-M", "jc", "-L", "-o", "-", "-q"}},
        {{"-m", "raw"}, {"-r", "-d", "-M", "raw", "-L", "-o", "-", "-q"}},
        {{"--model=acs"}, {"-r", "-d", "-L", "-o", "-", "-q"}},
        {{"-m", "acs", "--forward-only", "--all-letters"}, {"-L", "-o", "-", "-q"}},
        {{"--forward-only"}, {"-d", "-M", "jc", "-L", "-o", "-", "-q"}},
    };
    // The folder in dir serves all the cases, so a file left behind by one dist run would also
    // spoil the listing of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.dist));
        const RunResult dist = run_velmor(dir, With(With({"dist"}, c.dist), kGenomes));
        EXPECT_EQ(dist.err, "");
        EXPECT_EQ(dist.status, 0);
        // The listing is compared whole: it fails on an extra file as well as on an input that was
        // removed.
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"chickenMito.fa", "fuguMito.fa",
                                                         "humanMito.fa", "mouseMito.fa"}));
        // The other interface can leave cleaned copies and arrays beside its inputs, so it gets a
        // folder of its own; in dir those files would make the listing of the next case fail.
        TempDir other;
        WriteGenomes(other);
        const RunResult classic = run_velmor(other, With(c.classic, kGenomes));
        // The reference run has to succeed before its output means anything; otherwise two failed
        // runs with equally empty output would pass as equal.
        ASSERT_EQ(classic.status, 0) << classic.err;
        EXPECT_EQ(dist.out, classic.out);
    }
}

TEST(DistE2E, EveryFormatReadsBackAsTheSameNumbers) {
    TempDir dir;
    WriteGenomes(dir);
    const RunResult phylip = run_velmor(dir, With({"dist"}, kGenomes));
    // The two spellings of an option's value, --format=lower here and --format tsv below, are both
    // exercised.
    const RunResult lower = run_velmor(dir, With({"dist", "--format=lower"}, kGenomes));
    const RunResult tsv = run_velmor(dir, With({"dist", "--format", "tsv"}, kGenomes));
    for (const RunResult* run : {&phylip, &lower, &tsv}) {
        EXPECT_EQ(run->err, "");
        EXPECT_EQ(run->status, 0);
    }
    // The ACS lengths and the aligned fractions of the other command line, unsymmetrised.
    TempDir other;
    WriteGenomes(other);
    // The status is asserted, not just expected, because the two files read next exist only if
    // this run got to its end.
    ASSERT_EQ(run_velmor(other, With({"-q", "-r", "-d", "-M", "jc", "-L", "-A", "acs.txt",
                                      "--fraction=fraction.txt"},
                                     kGenomes))
                  .status,
              0);
    // After this, square[i][0] is the label of genome i and square[i][j + 1] its distance to
    // genome j. The lower and tsv outputs are checked against these strings.
    const auto square = Rows(phylip.out);
    const auto acs = Rows(other.read("acs.txt"));
    const auto fractions = Rows(other.read("fraction.txt"));
    ASSERT_EQ(square.size(), kGenomes.size());
    // Rows throws the count line away, so it is checked on the raw text.
    EXPECT_EQ(phylip.out.substr(0, 3), "\t4\n");
    EXPECT_EQ(lower.out.substr(0, 3), "\t4\n");

    const auto triangle = Rows(lower.out);
    ASSERT_EQ(triangle.size(), kGenomes.size());
    // Row i of the lower triangle holds its label and the i cells left of the diagonal, so row 0
    // is a label alone and row 3 has four entries. The diagonal itself is not printed.
    for (std::size_t i = 0; i < kGenomes.size(); ++i) {
        ASSERT_EQ(triangle[i].size(), i + 1);
        EXPECT_EQ(triangle[i][0], square[i][0]);
        for (std::size_t j = 0; j < i; ++j) EXPECT_EQ(triangle[i][j + 1], square[i][j + 1]);
    }

    const auto table = Table(tsv.out);
    // The table has one header line and a line for each ordered pair of different genomes: 1 + 4 *
    // 3 = 13. Both (a, b) and (b, a) appear, since the last two columns may differ with the
    // direction.
    ASSERT_EQ(table.size(), 1 + kGenomes.size() * (kGenomes.size() - 1));
    EXPECT_EQ(table[0], (std::vector<std::string>{"genome_a", "genome_b", "distance", "acs_length",
                                                  "aligned_fraction"}));
    std::size_t line = 1;
    for (std::size_t i = 0; i < kGenomes.size(); ++i) {
        for (std::size_t j = 0; j < kGenomes.size(); ++j) {
            if (i == j) continue;
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            EXPECT_EQ(table[line],
                      (std::vector<std::string>{square[i][0], square[j][0], square[i][j + 1],
                                                acs[i][j + 1], fractions[i][j + 1]}));
            ++line;
        }
    }
}

// The table measures the aligned fractions with every model; the distances stay the matrix's.
TEST(DistE2E, TableOfEveryModelHoldsTheMatrixDistances) {
    TempDir dir;
    WriteGenomes(dir);
    // The third list is the only one with more than two words, and the check of the last column
    // uses that size to tell that the DNA letters are switched off. Another option list of more
    // than two words that keeps the DNA letters would need a different test there.
    for (const Words& options : {Words{"-m", "acs"}, Words{"-m", "raw"},
                                 Words{"-m", "acs", "--all-letters", "--forward-only"}}) {
        SCOPED_TRACE(testing::PrintToString(options));
        const auto square = Rows(run_velmor(dir, With(With({"dist"}, options), kGenomes)).out);
        const auto table =
            Table(run_velmor(dir, With(With({"dist", "--format=tsv"}, options), kGenomes)).out);
        // A header and twelve ordered pairs; the assertion also guards the indexing by line below.
        ASSERT_EQ(table.size(), 13u);
        std::size_t line = 1;
        for (std::size_t i = 0; i < 4; ++i) {
            for (std::size_t j = 0; j < 4; ++j) {
                if (i == j) continue;
                // Column 2 is the distance, compared as text with the cell of the same pair in the
                // square matrix.
                EXPECT_EQ(table[line][2], square[i][j + 1]);
                // No alignment without the DNA letters.
                EXPECT_EQ(table[line][4] == "nan", options.size() > 2) << table[line][4];
                ++line;
            }
        }
    }
}

TEST(DistE2E, RefusedInputsAreToldBeforeAnyWork) {
    // A valid genome of 34 letters, so that in each case the refusal can come only from the other
    // file or from the options.
    const std::string dna = ">x\nACGTTGCAACGTAGGCTAGCTAGGATCGATCGGA\n";
    // Contents with a NUL byte are built with an explicit length, because a plain literal would
    // end at the first NUL: ">n\nACGT\0ACGT\n" is 13 bytes. The xz signature is split after \xfd
    // so that the hex escape ends there. The protein case has 31 letters, of which 4 A, 3 G, 1 T
    // and 1 C count as nucleotides: 9 / 31 gives the 29% of the message.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // besides p.fa
        Words args;                                              // after "dist"
        // The complete text of standard error, so one message too many fails the case as well.
        // Where several files are refused, the messages follow the order of the arguments: the
        // last case reports e.fa and n.fa, with the good p.fa between them.
        std::string err;
        // Status 1 marks an input or a command line that was refused; a failure of the system,
        // tested further down, ends with 2.
        int status;
    } cases[] = {
        {"missing file",
         {},
         {"p.fa", "humanmito.fa"},
         "velmor dist: cannot open humanmito.fa: No such file or directory; check the name and "
         "the folder.\n",
         1},
        {"folder",
         {{"genomes/a.fa", dna}},
         {"p.fa", "genomes"},
         "velmor dist: genomes is a folder, not a FASTA file; give the FASTA files in it "
         "(genomes/*.fa).\n",
         1},
        {"xz",
         {{"x.fa.xz", std::string("\xfd"
                                  "7zXZ\0\0\x04",
                                  8)}},
         {"p.fa", "x.fa.xz"},
         "velmor dist: x.fa.xz is xz-compressed, which velmor does not read; decompress it (xz "
         "-d) or compress it with gzip.\n",
         1},
        {"bzip2",
         {{"x.fa.bz2", "BZh91AY&SY\x01\x02"}},
         {"p.fa", "x.fa.bz2"},
         "velmor dist: x.fa.bz2 is bzip2-compressed, which velmor does not read; decompress it "
         "(bunzip2) or compress it with gzip.\n",
         1},
        {"zstd named .gz",
         {{"x.fa.gz", "\x28\xb5\x2f\xfd\x04\x00"}},
         {"p.fa", "x.fa.gz"},
         "velmor dist: x.fa.gz is zstd-compressed, which velmor does not read; decompress it "
         "(zstd -d) or compress it with gzip.\n",
         1},
        {"random bytes named .gz",
         {{"r.fa.gz", std::string("\x8a\x01\x93\x7f\x02\xee\x10", 7)}},
         {"p.fa", "r.fa.gz"},
         "velmor dist: r.fa.gz is named .gz but holds neither gzip data nor text; check that it "
         "downloaded whole and is what its name says.\n",
         1},
        {"gzip cut short",
         {{"c.fa.gz", velmor_test::Gzip(dna + dna).substr(0, 30)}},
         {"p.fa", "c.fa.gz"},
         "velmor dist: c.fa.gz holds damaged gzip data (Truncated gzip data in fasta file); "
         "download it again, or test it with gzip -t.\n",
         1},
        {"FASTQ",
         {{"reads.fa", "\n@r1\nACGT\n+\nIIII\n"}},
         {"p.fa", "reads.fa"},
         "velmor dist: reads.fa is FASTQ (reads with qualities), not FASTA; assemble the reads, "
         "or convert long reads to FASTA (seqtk seq -a).\n",
         1},
        {"GenBank",
         {{"g.gb", "LOCUS       X 4 bp DNA\nORIGIN\n        1 acgt\n//\n"}},
         {"p.fa", "g.gb"},
         "velmor dist: g.gb is GenBank (LOCUS header), not FASTA; convert it to FASTA first "
         "(seqret, or Biopython's SeqIO).\n",
         1},
        {"EMBL, gzipped",
         {{"e.embl.gz", velmor_test::Gzip("ID   X; SV 1; linear; DNA\nSQ\n     acgt\n//\n")}},
         {"p.fa", "e.embl.gz"},
         "velmor dist: e.embl.gz is EMBL (ID header), not FASTA; convert it to FASTA first "
         "(seqret, or Biopython's SeqIO).\n",
         1},
        {"NUL bytes",
         {{"n.fa", std::string(">n\nACGT\0ACGT\n", 13)}},
         {"p.fa", "n.fa"},
         "velmor dist: n.fa holds NUL bytes, so it is not FASTA text; check that it is not a "
         "binary or damaged file.\n",
         1},
        {"empty",
         {{"e.fa", ""}},
         {"p.fa", "e.fa"},
         "velmor dist: e.fa holds no sequence letters (empty, or headers only); mend it or leave "
         "it out of the list.\n",
         1},
        {"headers only",
         {{"h.fa", ">h1\n>h2\n\n"}},
         {"p.fa", "h.fa"},
         "velmor dist: h.fa holds no sequence letters (empty, or headers only); mend it or leave "
         "it out of the list.\n",
         1},
        {"protein",
         {{"prot.fa", ">p\nMKVLAAGIVGLLLAQSTWEEPRRKLLIVAGC\n"}},
         {"p.fa", "prot.fa"},
         "velmor dist: prot.fa looks like protein: 29% of its letters are A, C, G, T, U or N (90% "
         "needed); velmor dist compares DNA genomes (nucleotide FASTA).\n",
         1},
        {"one label in two folders",
         {{"a/x.fa", dna}, {"b/x.fa", dna}},
         {"a/x.fa", "b/x.fa"},
         "velmor dist: a/x.fa and b/x.fa get the same label \"x\"; rename one of them, or link it "
         "under another name.\n",
         1},
        {"one file twice",
         {},
         {"p.fa", "p.fa"},
         "velmor dist: p.fa is listed twice; give each genome once.\n",
         1},
        {"FASTA given to -a",
         {},
         {"-a", "p.fa"},
         "velmor dist: p.fa given to -a is a FASTA file, but -a takes a list of FASTA file names; "
         "give FASTA files as words: velmor dist p.fa ...\n",
         1},
        {"output in a missing folder",
         {},
         {"-o", "out/m.phy", "p.fa"},
         "velmor dist: cannot write the matrix out/m.phy: its folder out/ does not exist; create "
         "it or choose another place.\n",
         1},
        {"output that is a folder",
         {{"out/keep", ""}},
         {"-o", "out", "p.fa"},
         "velmor dist: cannot write the matrix out: it is a folder; give a file name in it.\n",
         1},
        {"output over an input",
         {},
         {"--fraction=./p.fa", "p.fa"},
         "velmor dist: cannot write the fractions ./p.fa: it would overwrite the input p.fa; "
         "choose another name.\n",
         1},
        {"no files",
         {},
         {"-t", "2"},
         "velmor dist: no FASTA files given: name them (velmor dist *.fa > matrix.phy) or list "
         "them with -a FILE; see velmor dist --help.\n",
         1},
        {"unknown option",
         {},
         {"--bogus", "p.fa"},
         "velmor dist: unknown option --bogus: see velmor dist --help.\n",
         1},
        {"bad value",
         {},
         {"--format=nexus", "p.fa"},
         "velmor dist: invalid value \"nexus\" for --format: it takes phylip, lower or tsv.\n",
         1},
        {"missing value",
         {},
         {"p.fa", "-o"},
         "velmor dist: option -o (--output) needs a value: see velmor dist --help.\n",
         1},
        {"DNA model without DNA letters",
         {},
         {"--all-letters", "p.fa"},
         "velmor dist: --all-letters does not go with --model jc, which count substitutions "
         "between DNA letters: add -m acs, or leave --all-letters out.\n",
         1},
        {"several refusals, each on its line",
         {{"e.fa", ""}, {"n.fa", std::string("\0", 1)}},
         {"e.fa", "p.fa", "n.fa"},
         "velmor dist: e.fa holds no sequence letters (empty, or headers only); mend it or leave "
         "it out of the list.\nvelmor dist: n.fa holds NUL bytes, so it is not FASTA text; check "
         "that it is not a binary or damaged file.\n",
         1},
    };
    // A fresh folder for each case keeps the files of one refusal from changing the next; "x.fa"
    // in two folders, for instance, must not meet other files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("p.fa", dna);
        // Names may contain a folder, as in "genomes/a.fa"; the cases about folders and equal
        // labels rely on it.
        for (const auto& [name, content] : c.files) dir.write(name, content);
        // Taken after the inputs are in place and before the run, so any difference later is the
        // run's doing.
        const std::vector<std::string> before = dir.files();
        const RunResult run = run_velmor(dir, With({"dist"}, c.args));
        // Empty standard output and an unchanged listing are what show that the refusal came
        // first: no part of a matrix and no work file was produced.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(dir.files(), before);
    }
}

TEST(DistE2E, VerboseRunsPutThePerPairLogOnStandardError) {
    TempDir dir;
    WriteGenomes(dir);
    // The quiet run gives the reference matrix; -v may add text to standard error but must not
    // change a byte of standard output.
    const RunResult plain = run_velmor(dir, {"dist", "humanMito.fa", "mouseMito.fa"});
    const RunResult verbose = run_velmor(dir, {"dist", "-v", "humanMito.fa", "mouseMito.fa"});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.out, plain.out);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix. The
    // log opens with the first genome paired with itself; the rest of the log is left unchecked.
    EXPECT_EQ(
        verbose.err.rfind("Reading files: humanMito.fa (seq A) and humanMito.fa (seq B).\n", 0), 0u)
        << verbose.err;
    EXPECT_EQ(plain.err, "");
}

TEST(DistE2E, StandardInputIsAFastaFileLabelledStdin) {
    TempDir dir;
    WriteGenomes(dir);
    const RunResult named = run_velmor(dir, {"dist", "humanMito.fa", "mouseMito.fa"});
    // The dash takes the place of humanMito.fa in the argument list, so both runs have their
    // genomes in the same order and their rows can be compared one to one.
    const RunResult fed = RunShell(dir, Velmor() + " dist - mouseMito.fa < humanMito.fa");
    EXPECT_EQ(fed.err, "");
    EXPECT_EQ(fed.status, 0);
    const auto namedRows = Rows(named.out);
    const auto fedRows = Rows(fed.out);
    // Asserted because the lines below index into the rows.
    ASSERT_EQ(fedRows.size(), 2u);
    EXPECT_EQ(fedRows[0][0], "stdin");
    // The first word of the row is left out of the comparison: it is "stdin" in one run and the
    // file's label in the other, while the distances must be the same.
    EXPECT_EQ(std::vector<std::string>(fedRows[0].begin() + 1, fedRows[0].end()),
              std::vector<std::string>(namedRows[0].begin() + 1, namedRows[0].end()));
    // The list from standard input instead, with a file given as a word.
    const RunResult listed =
        RunShell(dir, "echo humanMito.fa | " + Velmor() + " dist -a - mouseMito.fa");
    // Equal output, labels and order included, shows that names from the list come before the
    // files given as words.
    EXPECT_EQ(listed.out, named.out);
    EXPECT_EQ(listed.status, 0);
}

TEST(DistE2E, PipeIntoQuicktreeGivesATreeOfTheLabels) {
    if (std::system("command -v quicktree > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "quicktree is not installed";
    TempDir dir;
    WriteGenomes(dir);
    // The shell expands *.fa inside the test folder. The status seen is quicktree's, as the last
    // program of the pipe, so a failure of velmor would show only through quicktree's own failure
    // or the missing labels below.
    const RunResult run = RunShell(dir, Velmor() + " dist *.fa | quicktree -in m /dev/stdin");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* label : {"chickenMito", "fuguMito", "humanMito", "mouseMito"})
        EXPECT_NE(run.out.find(label), std::string::npos) << run.out;
    // A semicolon ends a tree in Newick format, so finding one shows that a tree was written to
    // its end.
    EXPECT_NE(run.out.find(';'), std::string::npos);
}

TEST(DistE2E, TruncatedNamesThatClashAreMadeUniqueWithAWarning) {
    TempDir dir;
    // The text ends with a line break, so letters appended below form a further line of the same
    // sequence. The three genomes thus have 34, 38 and 36 letters.
    const std::string dna = ">x\nACGTTGCAACGTAGGCTAGCTAGGATCGATCGGA\n";
    dir.write("genome_long_alpha.fa", dna);
    dir.write("genome_long_beta.fa", dna + "ACGT\n");
    dir.write("short.fa", dna + "TT\n");
    const RunResult run =
        run_velmor(dir, {"dist", "-m", "acs", "--truncate-names", "genome_long_alpha.fa",
                         "genome_long_beta.fa", "short.fa"});
    // A clash of labels is a warning and not a refusal: the matrix is still written and the status
    // stays 0.
    EXPECT_EQ(run.status, 0);
    // Cut to ten characters, both long names would read "genome_lon". The number replaces the last
    // character, which gives genome_lo1 and genome_lo2 and keeps the width at ten.
    EXPECT_EQ(run.err,
              "velmor dist: warning: labels cut to 10 characters clash, made unique: "
              "genome_long_alpha.fa as genome_lo1, genome_long_beta.fa as genome_lo2.\n");
    const auto rows = Rows(run.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "genome_lo1");
    EXPECT_EQ(rows[1][0], "genome_lo2");
    // A label that is short enough and clashes with no other stays as it is.
    EXPECT_EQ(rows[2][0], "short");
    // PHYLIP's programs read ten columns of name, then the cells.
    EXPECT_NE(run.out.find("\nshort      0"), std::string::npos) << run.out;
}

TEST(DistE2E, BootstrapReplicatesFollowTheMatrixOrGoToTheirFile) {
    TempDir dir;
    WriteGenomes(dir);
    // The seed is the same in both bootstrap runs, so they draw the same replicates and their
    // bytes can be compared.
    const RunResult after = run_velmor(dir, With({"dist", "-b", "3", "--seed=7"}, kGenomes));
    const RunResult main = run_velmor(dir, With({"dist"}, kGenomes));
    const RunResult filed =
        run_velmor(dir, With({"dist", "-b", "3", "--seed=7", "--replicates=r.phy"}, kGenomes));
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(filed.status, 0) << filed.err;
    EXPECT_EQ(filed.out, main.out);
    // Without --replicates the replicates come straight after the main matrix on standard output;
    // with it the same bytes go to the file.
    EXPECT_EQ(after.out, main.out + dir.read("r.phy"));
    // Rows skips lines that begin with a tab, so three replicates of four genomes leave 12 rows.
    EXPECT_EQ(Rows(dir.read("r.phy")).size(), 3 * kGenomes.size());
}

TEST(DistE2E, IndexFolderKeepsWhatASecondRunReuses) {
    TempDir dir;
    WriteGenomes(dir);
    const RunResult plain = run_velmor(dir, With({"dist"}, kGenomes));
    // The first pass starts without the idx folder and the second finds it filled. Both must print
    // what a run without an index prints, so an index that is read back wrongly would show as a
    // different matrix.
    for (int run = 0; run < 2; ++run) {
        const RunResult indexed = run_velmor(dir, With({"dist", "--index-dir=idx"}, kGenomes));
        EXPECT_EQ(indexed.out, plain.out);
        EXPECT_EQ(indexed.err, "");
        EXPECT_EQ(indexed.status, 0);
    }
    // The listing below is expected to hold the four inputs alone, so the contents of the index
    // folder need this check of their own.
    EXPECT_FALSE(std::filesystem::is_empty(dir.file("idx")));
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"chickenMito.fa", "fuguMito.fa",
                                                     "humanMito.fa", "mouseMito.fa"}));
}

TEST(DistE2E, AFailureOfTheSystemEndsWithStatusTwo) {
    TempDir dir;
    WriteGenomes(dir);
    // /dev/full is a Linux device on which every write fails for lack of space; systems without it
    // skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The inputs are good, so the run gets as far as writing its matrix and fails only there. That
    // is why the status is 2 and not the 1 of a refused input.
    const RunResult run = RunShell(dir, Velmor() + " dist *.fa > /dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "velmor dist: cannot write the matrix to standard output: No space left on device; "
              "check the disk or the pipe it goes to.\n");
}

TEST(DistE2E, HelpVersionAndTheFirstWordOnly) {
    TempDir dir;
    const RunResult help = run_velmor(dir, {"dist", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Only the beginning of the help is fixed; the options below may stand anywhere in it and in
    // any order.
    EXPECT_EQ(help.out.rfind("Usage: velmor dist [OPTIONS] FILE...\n", 0), 0u);
    for (const char* option :
         {"--output", "--threads", "--model", "--quiet", "--verbose", "--fraction", "--bootstrap",
          "--seed", "--replicates", "--truncate-names", "--version", "--format", "--forward-only",
          "--all-letters", "--arg-file", "--index-dir", "--memory"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const RunResult version = run_velmor(dir, {"dist", "--version"});
    EXPECT_EQ(version.status, 0);
    // The rest of the build line differs from one build to the next, so only the start and the
    // names of two libraries are checked.
    EXPECT_EQ(version.out.rfind("velmor 1.2\nbuild: ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find(", zlib "), std::string::npos);
    EXPECT_NE(version.out.find(", xxHash "), std::string::npos);

    // Elsewhere "dist" is a FASTA file's name, as every word of the other command line.
    const std::string dna = ">x\nACGTTGCAACGTAGGCTAGCTAGGATCGATCGGA\n";
    // The file is really called "dist", so the word can be tried both as the command and as a file
    // name.
    dir.write("dist", dna);
    dir.write("b.fa", dna + "ACGT\n");
    // Here "dist" is the last word, so the run goes to the other interface and opens the file. Its
    // messages go to standard output, which is why the check below prints second.out.
    const RunResult second = run_velmor(dir, {"-q", "-o", "-", "b.fa", "dist"});
    EXPECT_EQ(second.status, 0) << second.out;
    const RunResult dotted = run_velmor(dir, {"dist", "./dist", "b.fa"});
    EXPECT_EQ(dotted.status, 0) << dotted.err;
    // The label is the file's name without the "./" in front.
    EXPECT_EQ(Rows(dotted.out)[0][0], "dist");
}

}  // namespace
