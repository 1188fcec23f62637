// Names that once made a run overwrite its own inputs, read for ever, or report a file that
// cannot be opened with another message: each run ends with its exact text and status, and the
// inputs are left as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run_velmor.hpp"

namespace {

using velmor_test::TempDir;

// Every case starts with these two files and compares them again after the run, so an output
// written over either one shows. kFastaP also serves as valid FASTA content for listed files whose
// names look like derived files.
const char kFastaA[] = ">a\nACGTACGT\n";
const char kFastaP[] = ">p\nAC\n";

// A file paired with itself is announced without being opened, which is why even /dev/zero and a
// pipe get this text before the run fails on the next pair.
std::string Same(const std::string& name) {
    return "Reading files: " + name + " (seq A) and " + name + " (seq B).\nSame files...\n";
}

// The text ends without a line break because the run carries on along the same line, with a
// cleaning message, or stops there when the first file cannot be opened.
std::string Reading(const std::string& a, const std::string& b) {
    return "Reading files: " + a + " (seq A) and " + b + " (seq B).\ncleaning fasta.";
}

// Besides building expected output, this is searched for in a case's text to decide whether a new
// clean file was announced.
std::string Cleaned(const std::string& name) {
    return "CFastaCleaner: Cleaning file " + name + "...Done.\n";
}

// The file about to be written comes first and the one it would destroy second, each spelled as
// the run knows it, so "./r" and "r" may both appear for one file. In the refusal cases this is
// the whole standard output: the check comes before any pair is read.
std::string Refused(const std::string& output, const std::string& outputRole,
                    const std::string& other, const std::string& otherRole) {
    return "CMatrixGenerator: Output file " + output + " (" + outputRole + ") would overwrite " +
           other + " (" + otherRole + "). Bailing out...\n";
}

// One run and its exact outcome. prepare is called in a folder that already holds a.fa and p.fa,
// and adds the argument file, links or special files that the case needs.
struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

// The expected texts are compared whole, so they also pin how far each run got. Refused outputs
// and suffix array failures end with status 1; inputs, argument files and clean files that cannot
// be opened end with status 2.
TEST(FaultsHostileNames, EachRunEndsWithItsExactTextAndStatusAndKeepsItsInputs) {
    const std::string distance = "distance matrix, --output";
    const std::string acs = "ACS length matrix, --ACS-output";
    // This message is expected on standard error, while the one for the argument file below is
    // expected on standard output, so the two belong in different fields of a case.
    const std::string openingFasta = "CFastaCleaner: Error opening fasta fileFilename: ";
    const std::string openingList = "CMatrixGenerator: Encountring problem opening argument file: ";
    // Its clean file fits a folder of 255-byte names, its suffix array file does not.
    const std::string tooLongForArray = std::string(243, 'n') + ".fa";
    // Not even its clean file fits.
    const std::string tooLongForClean = std::string(249, 'n') + ".fa";
    const std::string building = "Constructing suffix array...Writing to file...";
    // The inner function must capture names by value: it is called later, in the loop, when the
    // temporary string bound to the reference parameter is gone.
    auto list = [](const std::string& names) {
        return [names](const TempDir& dir) { dir.write("list", names + "\n"); };
    };

    const Case cases[] = {
        {"-o naming a FASTA file",
         list("a.fa p.fa"),
         {"-a", "list", "-o", "a.fa"},
         Refused("a.fa", distance, "a.fa", "FASTA file"),
         "",
         1},
        {"--fraction naming a FASTA file",
         list("a.fa p.fa"),
         {"-a", "list", "-d", "--fraction=p.fa"},
         Refused("p.fa", "aligned fraction matrix, --fraction", "p.fa", "FASTA file"),
         "",
         1},
        {"--replicates of the bootstrap naming the ACS length file",
         list("a.fa p.fa"),
         {"-a", "list", "-b", "2", "-A", "r", "--replicates=./r"},
         Refused("./r", "replicate matrices, --replicates", "r", acs),
         "",
         1},
        {"-o naming the argument file",
         list("a.fa p.fa"),
         {"-a", "list", "-o", "list"},
         Refused("list", distance, "list", "argument file"),
         "",
         1},
        {"-A naming a clean file not made yet",
         list("a.fa p.fa"),
         {"-a", "list", "-A", "./p.fa.cln"},
         Refused("./p.fa.cln", acs, "p.fa.cln", "clean file"),
         "",
         1},
        {"-o naming a suffix array file",
         list("a.fa p.fa"),
         {"-a", "list", "-o", "a.fa.cln.array"},
         Refused("a.fa.cln.array", distance, "a.fa.cln.array", "suffix array file"),
         "",
         1},
        {"-o naming a link to the argument file",
         [](const TempDir& dir) {
             dir.write("list", "a.fa p.fa\n");
             // The refusal names both "names" and "list", so the clash has to be found from the
             // file the link leads to, not from the spelling.
             std::filesystem::create_symlink("list", dir.file("names"));
         },
         {"-a", "list", "-o", "names"},
         Refused("names", distance, "list", "argument file"),
         "",
         1},
        {"-o naming a clean file not made yet through a folder link",
         [](const TempDir& dir) {
             dir.write("list", "a.fa p.fa\n");
             // here/a.fa.cln and a.fa.cln are one path, but neither exists yet, so the clash can
             // only be seen by resolving the folder part.
             std::filesystem::create_directory_symlink(".", dir.file("here"));
         },
         {"-a", "list", "-o", "here/a.fa.cln"},
         Refused("here/a.fa.cln", distance, "a.fa.cln", "clean file"),
         "",
         1},
        {"-A naming the distance file through a folder link",
         [](const TempDir& dir) {
             dir.write("list", "a.fa p.fa\n");
             // Here two outputs of the same run clash with each other and no input is involved;
             // the ACS file is reported as the one overwriting the distance file.
             std::filesystem::create_directory_symlink(".", dir.file("here"));
         },
         {"-a", "list", "-o", "r.dist", "-A", "here/r.dist"},
         Refused("here/r.dist", acs, "r.dist", distance),
         "",
         1},
        {"-o naming the suffix array file of another form",
         list("a.fa p.fa"),
         {"-a", "list", "-o", "p.fa.cln.dna.both.array"},
         Refused("p.fa.cln.dna.both.array", distance, "p.fa.cln.dna.both.array",
                 "suffix array file"),
         "",
         1},
        {"-A naming the both-strands suffix array file",
         list("a.fa p.fa"),
         {"-a", "list", "-A", "a.fa.cln.both.array"},
         Refused("a.fa.cln.both.array", acs, "a.fa.cln.both.array", "suffix array file"),
         "",
         1},
        {"a listed FASTA file that is the clean file of another",
         [](const TempDir& dir) {
             // The roles are reversed here: the output is the clean file the run would derive from
             // a.fa, and the file at risk is a listed input.
             dir.write("list", "a.fa a.fa.cln\n");
             dir.write("a.fa.cln", kFastaP);
         },
         {"-a", "list"},
         Refused("a.fa.cln", "clean file", "a.fa.cln", "FASTA file"),
         "",
         1},
        {"a listed FASTA file that is the suffix array file of another",
         [](const TempDir& dir) {
             // a.fa comes from the command line and the other names from the list, so this clash
             // is found only if both sources are checked together.
             dir.write("list", "p.fa a.fa.cln.dna.array\n");
             dir.write("a.fa.cln.dna.array", kFastaP);
         },
         {"-a", "list", "a.fa", "-d"},
         Refused("a.fa.cln.dna.array", "suffix array file", "a.fa.cln.dna.array", "FASTA file"),
         "",
         1},
        {"-A naming the distance file",
         list("a.fa p.fa"),
         {"-a", "list", "-A", "out.dist"},
         Refused("out.dist", acs, "out.dist", distance),
         "",
         1},
        {"FASTA name that is /dev/zero",
         list("/dev/zero a.fa"),
         {"-a", "list"},
         Same("/dev/zero") + Reading("/dev/zero", "a.fa"),
         openingFasta + "/dev/zero\n",
         2},
        {"FASTA name that is a link to /dev/zero",
         [](const TempDir& dir) {
             // With a.fa first, its clean file is made before zero.fa is refused, so the output
             // has a cleaning line that the /dev/zero case lacks. The message gives the link's
             // name, not its target.
             dir.write("list", "a.fa zero.fa\n");
             std::filesystem::create_symlink("/dev/zero", dir.file("zero.fa"));
         },
         {"-a", "list"},
         Same("a.fa") + Reading("a.fa", "zero.fa") + Cleaned("a.fa"),
         openingFasta + "zero.fa\n",
         2},
        {"FASTA name that is a pipe",
         [](const TempDir& dir) {
             dir.write("list", "pipe.fa a.fa\n");
             // Nothing ever writes to this pipe, so a plain blocking open for reading would wait
             // for ever. A failed ASSERT here leaves only this function, not the whole test.
             ASSERT_EQ(mkfifo(dir.file("pipe.fa").c_str(), 0600), 0);
         },
         {"-a", "list"},
         Same("pipe.fa") + Reading("pipe.fa", "a.fa"),
         openingFasta + "pipe.fa\n",
         2},
        {"argument file that is /dev/zero",
         list(""),
         {"-a", "/dev/zero"},
         openingList + "/dev/zero.\n",
         "",
         2},
        {"argument file that is a pipe",
         [](const TempDir& dir) { ASSERT_EQ(mkfifo(dir.file("list").c_str(), 0600), 0); },
         {"-a", "list"},
         openingList + "list.\n",
         "",
         2},
        {"argument file with a name longer than any path",
         [](const TempDir& dir) { dir.write("list", "a.fa " + std::string(70000, 'n') + "\n"); },
         {"-a", "list"},
         openingList + "list.\n",
         "",
         2},
        {"suffix array file name too long",
         [&](const TempDir& dir) {
             // The FASTA name has 243 + 3 = 246 bytes. Adding ".cln" gives 250 and ".cln.from"
             // gives 255, which still fit, but ".cln.array" gives 256.
             dir.write("list", "p.fa " + tooLongForArray + "\n");
             dir.write(tooLongForArray, kFastaA);
         },
         {"-a", "list"},
         Same("p.fa") + Reading("p.fa", tooLongForArray) + Cleaned("p.fa") +
             Cleaned(tooLongForArray) + building + "ERROR: Unable to open text file " +
             tooLongForArray + ".cln.array\n",
         "",
         1},
        {"folder at the suffix array file's name",
         [](const TempDir& dir) {
             // The order matters: in this pair the suffix array file written is that of the second
             // file, so a.fa has to come after p.fa to meet the folder.
             dir.write("list", "p.fa a.fa\n");
             std::filesystem::create_directory(dir.file("a.fa.cln.array"));
         },
         {"-a", "list"},
         Same("p.fa") + Reading("p.fa", "a.fa") + Cleaned("p.fa") + Cleaned("a.fa") + building +
             "ERROR: Unable to open text file a.fa.cln.array\n",
         "",
         1},
        {"dangling link at the suffix array file's name",
         [](const TempDir& dir) {
             dir.write("list", "p.fa a.fa\n");
             // The folder "elsewhere" does not exist, so the link cannot be written through; the
             // loop checks that the run did not create it either.
             std::filesystem::create_symlink("elsewhere/made", dir.file("a.fa.cln.array"));
         },
         {"-a", "list"},
         Same("p.fa") + Reading("p.fa", "a.fa") + Cleaned("p.fa") + Cleaned("a.fa") + building +
             "ERROR: Unable to open text file a.fa.cln.array\n",
         "",
         1},
        {"clean file name too long",
         [&](const TempDir& dir) {
             // The FASTA name has 249 + 3 = 252 bytes, and ".cln" makes it 256. p.fa is cleaned
             // first, so its line still appears.
             dir.write("list", "p.fa " + tooLongForClean + "\n");
             dir.write(tooLongForClean, kFastaA);
         },
         {"-a", "list"},
         Same("p.fa") + Reading("p.fa", tooLongForClean) + Cleaned("p.fa"),
         "CFastaCleaner: Error opening clean file\nFilename: " + tooLongForClean + ".cln...\n",
         2},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("a.fa", kFastaA);
        dir.write("p.fa", kFastaP);
        c.prepare(dir);
        // Taken after prepare, so that files a case puts in place itself are not counted as left
        // by the run.
        const auto before = dir.files();
        const auto run = velmor_test::run_velmor(dir, c.args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
        EXPECT_FALSE(run.signaled);

        EXPECT_EQ(dir.read("a.fa"), kFastaA);
        EXPECT_EQ(dir.read("p.fa"), kFastaP);
        // out.dist is the default distance file; each case must end before its matrix is written.
        EXPECT_FALSE(dir.exists("out.dist"));
        EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
        // The only new files are the clean files the run reports and their records; none is a
        // temporary.
        for (std::string name : dir.files()) {
            if (std::find(before.begin(), before.end(), name) != before.end()) continue;
            const std::string record = ".from";
            // The size test keeps the unsigned subtraction from wrapping, which would make compare
            // throw. For example, "a.fa.cln.from" is cut to "a.fa.cln" and then checked like the
            // clean file itself.
            if (name.size() > record.size() &&
                name.compare(name.size() - record.size(), record.size(), record) == 0)
                name.resize(name.size() - record.size());
            // Dropping the last four characters turns "a.fa.cln" into "a.fa", whose cleaning line
            // must be in the expected output. A leftover such as "a.fa.cln.array" becomes
            // "a.fa.cln.ar", matches no line and fails, and a refused run may leave no new file at
            // all.
            EXPECT_NE(c.out.find(Cleaned(name.substr(0, name.size() - 4))), std::string::npos)
                << name;
        }
    }
}

// Only files a run writes are checked against its inputs: a tile run writes no distance file,
// and a run outside sampling mode writes no replicates.
TEST(FaultsHostileNames, FilesARunNeverWritesAreNoClash) {
    // Each case reuses a name that would be refused if the run really wrote that file: out.dist is
    // the default distance file, and a.fa is an input.
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"tile file named like the distance file",
         {"-a", "list", "--blocks=2", "--tile=0,1", "--tile-output=out.dist"}},
        {"replicates named like a FASTA file outside sampling mode",
         {"-a", "list", "--replicates=a.fa"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("a.fa", kFastaA);
        dir.write("p.fa", kFastaP);
        dir.write("list", "a.fa p.fa\n");
        const auto run = velmor_test::run_velmor(dir, c.args);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.err, "");
        // This matters most for the second case, where replicates written after all would replace
        // a.fa.
        EXPECT_EQ(dir.read("a.fa"), kFastaA);
    }
}

// A file name with a line end injects no row into a matrix file and no line into the log.
TEST(FaultsHostileNames, ControlCharactersOfNamesBreakNoLine) {
    TempDir dir;
    const std::string name = "two\nlines.fa";
    dir.write(name, kFastaA);
    dir.write("p.fa", kFastaP);
    const auto run = velmor_test::run_velmor(dir, {name, "p.fa"});
    ASSERT_EQ(run.status, 0) << run.out;
    // The raw name must not appear anywhere in the log; the next check expects its line end as a
    // backslash followed by "n".
    EXPECT_EQ(run.out.find(name), std::string::npos);
    EXPECT_NE(run.out.find("Reading files: two\\nlines.fa (seq A) and p.fa (seq B).\n"),
              std::string::npos);
    const std::string dist = dir.read("out.dist");
    // Three line ends are the count line and one row for each of the two sequences; a raw line end
    // in the name would make a fourth.
    EXPECT_EQ(std::count(dist.begin(), dist.end(), '\n'), 3);
    // The 16 characters are the 3 of the count line, the 9 of "two_lines" and 4 spaces of padding.
    // In the matrix the line end becomes an underscore and ".fa" is dropped, unlike in the log.
    EXPECT_EQ(dist.substr(0, 16), "\t2\ntwo_lines    ");
}

}  // namespace
