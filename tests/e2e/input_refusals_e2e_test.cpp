// The other command line's mended faults of input: a file in a format Velmor does not read is
// refused before any work (status 1, nothing derived), protein only where -r or -d would treat
// its letters as DNA, none of it under --clean-override; a file without sequence letters keeps
// its row of zeros with one warning line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gzip_text.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::run_velmor;
using velmor_test::RunResult;
using velmor_test::TempDir;
using Words = std::vector<std::string>;

const char kDna[] = ">x\nACGTTGCAACGTAGGCTAGCTAGGATCGATCGGA\n";

TEST(InputRefusalsE2E, OtherFormatsAndProteinUnderDnaOptionsAreRefusedBeforeAnyWork) {
    const std::string protein = ">p\nMKVLAAGIVGLLLAQSTWEEPRRKLLIVAGC\n";
    const struct {
        const char* what;
        std::string name;
        std::string content;
        Words options;
        std::string err;  // empty: the run succeeds
    } cases[] = {
        {"xz",
         "x.fa",
         std::string("\xfd"
                     "7zXZ\0\0\x04",
                     8),
         {},
         "Velmor: x.fa is xz-compressed, which velmor does not read; decompress it (xz -d) or "
         "compress it with gzip.\n"},
        {"random bytes named .gz",
         "r.fa.gz",
         std::string("\x8a\x01\x93\x7f\x02\xee\x10", 7),
         {},
         "Velmor: r.fa.gz is named .gz but holds neither gzip data nor text; check that it "
         "downloaded whole and is what its name says.\n"},
        {"FASTQ, gzipped",
         "q.fq.gz",
         velmor_test::Gzip("@r1\nACGT\n+\nIIII\n"),
         {},
         "Velmor: q.fq.gz is FASTQ (reads with qualities), not FASTA; assemble the reads, or "
         "convert long reads to FASTA (seqtk seq -a).\n"},
        {"GenBank",
         "g.gb",
         "LOCUS       X 4 bp DNA\nORIGIN\n        1 acgt\n//\n",
         {},
         "Velmor: g.gb is GenBank (LOCUS header), not FASTA; convert it to FASTA first (seqret, "
         "or Biopython's SeqIO).\n"},
        {"protein under -r",
         "prot.fa",
         protein,
         {"-r"},
         "Velmor: prot.fa looks like protein: 29% of its letters are A, C, G, T, U or N (90% "
         "needed); -r and -d treat letters as DNA: leave them out to compare protein.\n"},
        {"protein under -d",
         "prot.fa",
         protein,
         {"-d"},
         "Velmor: prot.fa looks like protein: 29% of its letters are A, C, G, T, U or N (90% "
         "needed); -r and -d treat letters as DNA: leave them out to compare protein.\n"},
        {"protein without them", "prot.fa", protein, {}, ""},
        {"FASTQ under --clean-override", "q.fq", "@r1\nACGT\n+\nIIII\n", {"-C"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("p.fa", kDna);
        dir.write(c.name, c.content);
        // Under -C the clean files beside the names are read as they are.
        if (!c.options.empty() && c.options[0] == "-C") {
            dir.write("p.fa.cln", "#ACGTTGCA#");
            dir.write(c.name + ".cln", "#ACGT#");
        }
        Words args = {"-q", "p.fa", c.name};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::vector<std::string> before = dir.files();
        const RunResult run = run_velmor(dir, args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.err.empty() ? 0 : 1);
        if (!c.err.empty()) {
            EXPECT_EQ(dir.files(), before);
        }
    }
}

TEST(InputRefusalsE2E, AFileWithoutLettersKeepsItsZerosWithOneWarning) {
    TempDir dir;
    dir.write("p.fa", kDna);
    dir.write("h.fa", ">only a header\n");
    const RunResult run = run_velmor(dir, {"-q", "-o", "-", "p.fa", "h.fa"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "Velmor: warning: h.fa holds no sequence letters (empty, or headers only): its "
              "distance of 0 to every file says nothing; mend it or leave it out of the list.\n");
    EXPECT_EQ(run.out, "\t2\np            0  0   \nh            0  0   \n");
}

}  // namespace
