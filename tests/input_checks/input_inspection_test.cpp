// InspectInput on small files: each kind told by its own bytes, the edges of each rule (blank
// lines before a record, CRLF line ends, lower case, N runs, the 90 % line), gzip looked
// through, and a window that ends before the letters saying nothing.
#include "input_checks/input_inspection.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gzip_text.hpp"
#include "run_velmor.hpp"

namespace {

using velmor::InputKind;

// Each row is written to a file and judged from there. R counts against the DNA share: ACGTACGTAR
// has 9 DNA letters of 10, exactly 90 %, and passes as fasta, while the next row has 16 of 19,
// about 84 %, and is protein. The strings holding a zero byte are built with an explicit length,
// since a plain literal would end at that byte and lose the case.
TEST(InputInspection, EachKindByItsBytes) {
    const struct {
        const char* what;
        std::string name;
        std::string content;
        InputKind kind;
    } cases[] = {
        {"DNA, lower case, CRLF", "a.fa", ">a\r\nacgtn\r\nACGT\r\n", InputKind::fasta},
        {"gzip DNA", "a.fa.gz", velmor_test::Gzip(">a\nACGT\n"), InputKind::fasta},
        {"plain text named .gz", "a.fa.gz", ">a\nACGT\n", InputKind::fasta},
        {"RNA", "r.fa", ">r\nACGUUGCA\n", InputKind::fasta},
        {"exactly 90 % DNA", "n.fa", ">n\nACGTACGTAR\n", InputKind::fasta},
        {"just under 90 % DNA", "p.fa", ">p\nACGTACGTRR\nACGTACGTR\n", InputKind::protein},
        {"protein", "p.fa", ">p\nMKVLAAGIVG\n", InputKind::protein},
        {"FASTQ after blank lines", "q.fq", "\n\n@r\nACGT\n+r\nIIII\n", InputKind::fastq},
        {"FASTQ in gzip", "q.fq.gz", velmor_test::Gzip("@r\nACGT\n+\nIIII\n"), InputKind::fastq},
        {"@ without the record shape", "at.fa", "@r\nACGT\nACGT\n", InputKind::fasta},
        {"GenBank", "g.gb", "LOCUS       x\nORIGIN\n 1 acgt\n//\n", InputKind::genbank},
        {"EMBL", "e.embl", "ID   x; SV 1\nSQ\n acgt\n//\n", InputKind::embl},
        {"xz", "x",
         std::string("\xfd"
                     "7zXZ\0",
                     6),
         InputKind::xz},
        {"bzip2", "b", "BZh9rest", InputKind::bzip2},
        {"zstd", "z", "\x28\xb5\x2f\xfdrest", InputKind::zstd},
        {"control bytes named .gz", "c.gz", std::string("\x01\x02\x03", 3), InputKind::fakeGzip},
        {"gzip cut short", "c.fa.gz", velmor_test::Gzip(">a\nACGTACGTAC\n").substr(0, 20),
         InputKind::damaged},
        {"NUL in a record", "n.fa", std::string(">n\nAC\0GT\n", 9), InputKind::nulBytes},
        {"empty", "e.fa", "", InputKind::noLetters},
        {"headers only", "h.fa", ">h\n>i\n", InputKind::noLetters},
        {"digits and blanks only", "d.fa", ">d\n1234 5678\n", InputKind::noLetters},
    };
    velmor_test::TempDir dir;
    for (const auto& c : cases) {
        // All rows share one expectation, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.what);
        dir.write(c.name, c.content);
        EXPECT_EQ(velmor::InspectInput(dir.file(c.name)).kind, c.kind);
        // Some names occur in two rows (a.fa.gz, p.fa), so no row leaves its file to the next.
        dir.remove(c.name);
    }
}

TEST(InputInspection, OpeningProblemsAndTheWindow) {
    velmor_test::TempDir dir;
    const velmor::InputFindings missing = velmor::InspectInput(dir.file("missing.fa"));
    EXPECT_EQ(missing.kind, InputKind::unopenable);
    // The text carries the name passed here, not the path that was inspected, so the expected
    // string does not depend on the temporary directory.
    EXPECT_EQ(velmor::FindingText(missing, "missing.fa"),
              "cannot open missing.fa: No such file or directory; check the name and the folder");
    dir.write("sub/a.fa", ">a\nACGT\n");
    EXPECT_EQ(velmor::InspectInput(dir.file("sub")).kind, InputKind::folder);
    EXPECT_EQ(velmor::InspectInput("/dev/null").kind, InputKind::notRegular);

    // A long header: the window sees no letter yet, which proves nothing; the whole file does.
    dir.write("long.fa", ">" + std::string(5000, 'h') + "\nACGT\n");
    // All 1000 bytes fall inside the header line, yet the kind is fasta; noLetters is for a file
    // seen to its end, as in the headers-only row above.
    EXPECT_EQ(velmor::InspectInput(dir.file("long.fa"), 1000).kind, InputKind::fasta);
    // The 5000 h of the header are not counted, only the four letters of the record.
    EXPECT_EQ(velmor::InspectInput(dir.file("long.fa")).letters, 4u);
    dir.write("late.fa", ">a\n" + std::string(2000, 'A') + "\nMKVLWWWWWWWWWWWWWWWWWWWWWWWWWWW\n");
    EXPECT_EQ(velmor::InspectInput(dir.file("late.fa"), 1000).kind, InputKind::fasta);
    // Read whole, the protein-like tail is about 30 letters against 2000 A, so the DNA share stays
    // near 98 %, well over the 90 % line.
    EXPECT_EQ(velmor::InspectInput(dir.file("late.fa")).kind, InputKind::fasta);
}

}  // namespace
