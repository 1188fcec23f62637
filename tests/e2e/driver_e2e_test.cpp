// The run driver end to end: mode choice and usage errors, the argument file, the console
// listings and the matrix files, compared byte for byte.
#include <gtest/gtest.h>

#include "run_velmor.hpp"

using velmor_test::run_velmor;
using velmor_test::TempDir;

namespace {

// Compared byte for byte, so the odd spellings and the repeated sentence belong to the expected
// output, and so does the missing line end. Tidying the text here alone would make the usage tests
// fail.
const char kUsageError[] =
    "CMatrixGenerator: Wrong usage of paramater. ;For sampling (or bootstarp) --samples=number "
    "(-s) should be given For sampling (or bootstarp) --samples=number (-s) should be given, "
    "followed by either -sample-size=size (-S) or -portion=portion (-P). Bailing out...";

// Both headings are printed even when there are no rows to put under them.
const char kEmptyListings[] =
    "Distance matrix:\n================\nACS length matrix:\n==================\n";

// Sampling needs -s together with one of -S and -P. The cases are -s without a size, each size
// without -s, and both sizes without -s.
TEST(DriverE2E, WrongSamplingCombinationsAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"-a", "list.txt", "-s", "5"},
        {"-a", "list.txt", "-S", "5"},
        {"-a", "list.txt", "-P", "0.5"},
        {"-a", "list.txt", "-S", "5", "-P", "0.5"},
    };
    for (const auto& args : cases) {
        TempDir dir;
        // The list exists, so the error can come only from the options. The a.fa it names is not
        // created, and the usage error comes without any complaint about it.
        dir.write("list.txt", "a.fa\n");
        const auto run = run_velmor(dir, args);
        SCOPED_TRACE(args[2]);
        // This interface reports its errors on standard output, so standard error is expected to
        // be empty.
        EXPECT_EQ(run.out, kUsageError);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 1);
        // out.dist is the default name of the distance matrix; a usage error must end the run
        // before that file is made.
        EXPECT_FALSE(dir.exists("out.dist"));
    }
}

// The command line has two errors, a list that does not exist and -s without a size. The list is
// reported, with status 2 instead of the 1 of a usage error, which fixes the order of the two
// checks.
TEST(DriverE2E, MissingArgumentFileIsReportedBeforeAUsageError) {
    TempDir dir;
    const auto run = run_velmor(dir, {"-a", "missing.txt", "-s", "5"});
    EXPECT_EQ(run.out,
              "CMatrixGenerator: Encountring problem opening argument file: missing.txt.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(dir.files(), std::vector<std::string>{});
}

TEST(DriverE2E, PathPrefixIsJoinedWithoutASeparator) {
    TempDir dir;
    // Prefix and name are simply joined, "data" + "list.txt" = "datalist.txt", so a folder must be
    // given with its slash, as in "sub/" further down.
    const auto run = run_velmor(dir, {"-a", "list.txt", "-p", "data"});
    EXPECT_EQ(run.out,
              "CMatrixGenerator: Encountring problem opening argument file: datalist.txt.\n");
    EXPECT_EQ(run.status, 2);
}

TEST(DriverE2E, ListWithoutEntriesGivesEmptyMatrices) {
    TempDir dir;
    // Both words begin with "#" and are skipped and the blank line adds nothing, so the list has
    // no names. That is not an error: the run ends with status 0.
    dir.write("list.txt", "#only.fa #comments.fa\n\n");
    const auto run = run_velmor(dir, {"-a", "list.txt", "-A", "out.acs"});
    EXPECT_EQ(run.out, kEmptyListings);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // A matrix of no sequences is its count line alone.
    EXPECT_EQ(dir.read("out.dist"), "\t0\n");
    EXPECT_EQ(dir.read("out.acs"), "\t0\n");
}

TEST(DriverE2E, SingleSequenceIsOneByOneAndTouchesNoFile) {
    TempDir dir;
    dir.write("list.txt", "a.fa");  // no final line end; a.fa need not exist
    const auto run = run_velmor(dir, {"-a", "list.txt"});
    // A pair of equal names gets 0 without its file being opened, which is why a.fa may be
    // missing.
    EXPECT_EQ(run.out,
              "Reading files: a.fa (seq A) and a.fa (seq B).\nSame files...\n"
              "Distance matrix:\n================\n0 \n"
              "ACS length matrix:\n==================\n0 \n");
    EXPECT_EQ(run.status, 0);
    // The label loses its extension and is padded to ten columns, followed by three spaces and the
    // cell.
    EXPECT_EQ(dir.read("out.dist"), "\t1\na            0   \n");
    // The ACS lengths are always listed on the console, but they go to a file only when -A names
    // one.
    EXPECT_FALSE(dir.exists("out.acs"));
}

TEST(DriverE2E, ArgumentFileTokensCommentsAndPath) {
    TempDir dir;
    // A "#" token is skipped alone, not the rest of its line; "#" inside a name is kept; CRLF
    // line ends do not stick to names. The same name twice is compared as itself: no file access.
    dir.write("sub/list.txt", "#skipped.fa s.fa\r\n# s.fa\r\nseq#C.fa\tseq#C.fa");
    // The prefix applies to the list and to the names in it. Four names remain after the skipped
    // tokens: s.fa twice and seq#C.fa twice. The first two pairs are equal names and need no file;
    // the third, s.fa with seq#C.fa, is the first that has to be read.
    const auto run = run_velmor(dir, {"-a", "list.txt", "-p", "sub/", "-o", "matrix.txt"});
    EXPECT_EQ(run.status, 2);  // sub/s.fa does not exist: the cleaner stops the run
    EXPECT_NE(run.out.find("Reading files: sub/s.fa (seq A) and sub/s.fa (seq B).\nSame files...\n"
                           "Reading files: sub/s.fa (seq A) and sub/s.fa (seq B).\nSame files...\n"
                           "Reading files: sub/s.fa (seq A) and sub/seq#C.fa (seq B).\n"),
              std::string::npos)
        << run.out;
    // The run stopped among the pairs, before it came to write any matrix.
    EXPECT_FALSE(dir.exists("matrix.txt"));
}

TEST(DriverE2E, DuplicateEntriesGiveLabelledZeroMatrix) {
    TempDir dir;
    // The dot in the folder's name must not be taken for the start of an extension: the label is
    // "seq", not "dir". The files do not exist, and equal names need none.
    dir.write("list.txt", "dir.old/seq dir.old/seq\n");
    const auto run = run_velmor(dir, {"-a", "list.txt", "-A", "acs.txt", "-o", "dist.txt"});
    EXPECT_EQ(run.status, 0);
    // Cuts off the lines about each pair and compares from the first listing on.
    EXPECT_EQ(run.out.substr(run.out.find("Distance")),
              "Distance matrix:\n================\n0 0 \n0 0 \n"
              "ACS length matrix:\n==================\n0 0 \n0 0 \n");
    // A name without an extension is not padded to ten columns as "a" from a.fa is: the three
    // spaces follow the label directly.
    const char expected[] = "\t2\nseq   0  0   \nseq   0  0   \n";
    EXPECT_EQ(dir.read("dist.txt"), expected);
    EXPECT_EQ(dir.read("acs.txt"), expected);
    EXPECT_FALSE(dir.exists("out.dist"));
}

// Two sequences that share no letter: every ACS length and distance is 0, and the run shows
// every stage of a first and of a second run.
TEST(DriverE2E, TwoSequencesFirstAndSecondRun) {
    TempDir dir;
    dir.write("list.txt", "seqA.fasta\nsequence_long_name.fa\n");
    dir.write("seqA.fasta", ">a\nA\n");
    dir.write("sequence_long_name.fa", ">c\nC\n");
    const std::string listings =
        "Distance matrix:\n================\n0 0 \n0 0 \n"
        "ACS length matrix:\n==================\n0 0 \n0 0 \n";
    // The first pair of different files cleans both of them, so the reverse pair has no cleaner
    // lines. Each of the two pairs still builds and writes one suffix array. "cleaning fasta." has
    // no line end, so the next message continues on its line.
    const std::string first =
        "Reading files: seqA.fasta (seq A) and seqA.fasta (seq B).\nSame files...\n"
        "Reading files: seqA.fasta (seq A) and sequence_long_name.fa (seq B).\n"
        "cleaning fasta.CFastaCleaner: Cleaning file seqA.fasta...Done.\n"
        "CFastaCleaner: Cleaning file sequence_long_name.fa...Done.\n"
        "Constructing suffix array...Writing to file...Done.\n"
        "Done reading. \n"
        "Reading files: sequence_long_name.fa (seq A) and seqA.fasta (seq B).\n"
        "cleaning fasta.Constructing suffix array...Writing to file...Done.\n"
        "Done reading. \n"
        "Reading files: sequence_long_name.fa (seq A) and sequence_long_name.fa (seq B).\n"
        "Same files...\n";
    auto run = run_velmor(dir, {"-a", "list.txt"});
    EXPECT_EQ(run.out, first + listings);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("out.dist"), "\t2\nseqA         0  0   \nsequence_l   0  0   \n");
    // The cleaned copy drops the header line and puts the letters between two "#" characters.
    EXPECT_EQ(dir.read("seqA.fasta.cln"), "#A#");
    EXPECT_TRUE(dir.exists("seqA.fasta.cln.array"));

    // The cleaned files and arrays of the first run are still there, so the lines about cleaning,
    // constructing and writing are gone while the pairs and their order stay the same.
    const std::string second =
        "Reading files: seqA.fasta (seq A) and seqA.fasta (seq B).\nSame files...\n"
        "Reading files: seqA.fasta (seq A) and sequence_long_name.fa (seq B).\n"
        "cleaning fasta.Done reading. \n"
        "Reading files: sequence_long_name.fa (seq A) and seqA.fasta (seq B).\n"
        "cleaning fasta.Done reading. \n"
        "Reading files: sequence_long_name.fa (seq A) and sequence_long_name.fa (seq B).\n"
        "Same files...\n";
    // With -C the run prints another text where the cleaning step would be announced; the rest of
    // the output is that of a second run.
    run = run_velmor(dir, {"-a", "list.txt", "-C"});
    EXPECT_EQ(run.out, [&] {
        std::string text = second;
        // Replaces each occurrence of the 15 characters of "cleaning fasta."; the loop ends
        // because the new text does not contain the old one.
        for (std::size_t at; (at = text.find("cleaning fasta.")) != std::string::npos;)
            text.replace(at, 15, "clean overidden.");
        return text;
    }() + listings);
    // Without -C again, the output returns to that of a plain second run, so the run with -C left
    // the stored files usable.
    run = run_velmor(dir, {"-a", "list.txt"});
    EXPECT_EQ(run.out, second + listings);
    EXPECT_EQ(run.status, 0);
}

TEST(DriverE2E, UnopenableMatrixFiles) {
    TempDir dir;
    dir.write("list.txt", "a.fa\n");
    auto run = run_velmor(dir, {"-a", "list.txt", "-o", "nodir/out.dist"});
    EXPECT_EQ(run.status, 2);
    // The listings come before the message, so the results have already been printed when the file
    // turns out not to open.
    EXPECT_NE(run.out.find("ACS length matrix:\n==================\n0 \n"
                           "CMatrixGenerator: Encountring problem opening output file: "
                           "nodir/out.dist.\n"),
              std::string::npos)
        << run.out;

    // The distance file written before a failing ACS-length file stays complete.
    run = run_velmor(dir, {"-a", "list.txt", "-A", "nodir/out.acs"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("CMatrixGenerator: Encountring problem opening output file: "
                           "nodir/out.acs.\n"),
              std::string::npos);
    // The run before sent its matrix to nodir/out.dist, so this file can come only from the second
    // run, which wrote the distances before it tried the ACS lengths.
    EXPECT_EQ(dir.read("out.dist"), "\t1\na            0   \n");
}

TEST(DriverE2E, FailedMatrixWriteIsNotReportedAsSuccess) {
    TempDir dir;
    dir.write("list.txt", "a.fa\n");
    // /dev/full can be opened, and only writing to it fails. So small a matrix may sit in a buffer
    // until the file is flushed or closed, so a check of the opening alone would not notice the
    // loss. The message says "writing", not "opening" as in the test above.
    const auto run = run_velmor(dir, {"-a", "list.txt", "-o", "/dev/full"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(
        run.out.find("CMatrixGenerator: Encountring problem writing output file: /dev/full.\n"),
        std::string::npos)
        << run.out;
}

}  // namespace
