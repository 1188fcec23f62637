// Row labels of the matrix file: base name without its last extension, cut to ten characters;
// the count behind the label (not the label's own length) decides the padding; the whole labels
// of --long-labels and the warning for labels that clash.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/matrix_generator.hpp"
#include "driver/row_labels.hpp"

namespace {

// Checks the text that opens a row of the matrix file, in the short and the long label style.
// Tables pair file names with the label expected from them, and each test feeds its names to the
// label functions and compares the result exactly. RowLabel yields a short label with a count,
// RowStarts yields the padded text for a whole list, and SharedLabelWarning tells which different
// files would end up with equal labels.
struct LabelCase {
    const char* entry;
    const char* label;
    // Ten less this count, plus three blanks, is the padding behind a short label. A name without
    // an extension has 10 here whatever its length, so "seq" gets only the three blanks.
    std::size_t count;
};

// Only a dot after the last separator starts an extension, so "dir.old/seq" counts as having none;
// a backslash separates folders too. A leading dot, as in ".hidden", leaves an empty label with
// count 0.
const LabelCase kCases[] = {
    {"/data/seqA.fasta", "seqA", 4},
    {"/data/sequence_long_name.fa", "sequence_l", 10},
    {"seq", "seq", 10},
    {"dir.old/seq", "seq", 10},
    {"verylongname_sequence.fasta", "verylongna", 10},
    {".hidden", "", 0},
    {"C:\\data\\s1.fa", "s1", 2},
    {"s1.part.fa", "s1.part", 7},
    {"dir/", "", 10},
    {"a.b/c.d/e", "e", 10},
    {"x.", "x", 1},
};

TEST(RowLabel, BaseNameWithoutLastExtensionCutToTen) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.entry);
        // No case expects 99, so a count that RowLabel leaves unset fails the test.
        std::size_t count = 99;
        EXPECT_EQ(CMatrixGenerator::RowLabel(c.entry, &count), c.label);
        EXPECT_EQ(count, c.count);
    }
}

}  // namespace

namespace {

TEST(RowLabel, GzippedFileLabelledAsThePlainOne) {
    // The ".gz" goes first, then one more extension. "genome.gz" has no second one to lose, so it
    // counts as a name without extension and gets 10.
    const LabelCase cases[] = {
        {"/data/seqA.fasta.gz", "seqA", 4},
        {"s1.fa.gz", "s1", 2},
        {"genome.gz", "genome", 10},
        {".gz", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        std::size_t count = 99;
        EXPECT_EQ(CMatrixGenerator::RowLabel(c.entry, &count), c.label);
        EXPECT_EQ(count, c.count);
    }
}

TEST(RowLabel, LongLabelsWholeAndSafeForNewick) {
    // Blanks, brackets, semicolons, commas, colons and tabs each become one underscore, because
    // Newick gives them a meaning of their own; hyphens stay.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/sequence_long_name.fa", "sequence_long_name"},
        {"dir/Hafr-Al-Batin_1.fasta.gz", "Hafr-Al-Batin_1"},
        {"my genome (v2);a,b:c\t.fa", "my_genome__v2__a_b_c_"},
        {"seq", "seq"},
        {".hidden", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LongRowLabel(c.first), c.second) << c.first;

    const std::vector<std::string> entries = {"a/long_name_one.fa", "b.fa", "x"};
    // Long labels are padded to the longest of the list and one blank more: 13 + 1 = 14 characters
    // in each row.
    EXPECT_EQ(RowStarts(entries, true),
              (std::vector<std::string>{"long_name_one ", "b             ", "x             "}));
    // "b.fa" has count 1 and gets 9 + 3 = 12 blanks, while "x" has count 10 and gets just 3.
    EXPECT_EQ(RowStarts(entries, false),
              (std::vector<std::string>{"long_name_   ", "b            ", "x   "}));
}

// A line end or a tab in a file name would break a row of the matrix file apart.
TEST(RowLabel, ControlCharactersOfNamesBecomeUnderscores) {
    std::size_t count = 0;
    EXPECT_EQ(CMatrixGenerator::RowLabel("a\nb\t.fa", &count), "a_b_");
    EXPECT_EQ(count, 4u);
    // Carriage return and escape are replaced one for one; the printable rest of the sequence
    // stays.
    EXPECT_EQ(LongRowLabel("x\r\x1b[2J.fa"), "x__[2J");
    // The replaced line end counts as a character: 7 in all, so 3 + 3 = 6 blanks follow.
    EXPECT_EQ(RowStarts({"new\nrow.fa"}, false), std::vector<std::string>{"new_row      "});
}

// One file listed twice is no clash. Groups come in the order of their first file, and the hint
// about --long-labels is left out when that option is already on.
TEST(RowLabel, WarningNamesEveryGroupOfClashingFiles) {
    struct Case {
        std::vector<std::string> entries;
        bool longLabels;
        std::string warning;
    } cases[] = {
        {{"a.fa", "b.fa", "a.fa"}, false, ""},
        {{"x/a.fa", "y/a.fa", "z/a.fasta", "KSA-CAMEL-1.fa", "KSA-CAMEL-2.fa", "b.fa"},
         false,
         "Velmor: warning: rows of different files get the same label in the matrix files: "
         "\"a\" for x/a.fa, y/a.fa, z/a.fasta; \"KSA-CAMEL-\" for KSA-CAMEL-1.fa, KSA-CAMEL-2.fa "
         "(--long-labels keeps whole names).\n"},
        {{"KSA-CAMEL-1.fa", "KSA-CAMEL-2.fa"}, true, ""},
        {{"x/a.fa", "y/a.fa"},
         true,
         "Velmor: warning: rows of different files get the same label in the matrix files: "
         "\"a\" for x/a.fa, y/a.fa.\n"},
        // Labels as written: a blank at the end is padding, and control characters are "_".
        {{"ab.fa", "ab .fa"},
         false,
         "Velmor: warning: rows of different files get the same label in the matrix files: "
         "\"ab\" for ab.fa, ab .fa (--long-labels keeps whole names).\n"},
        {{"a\tb.fa", "a_b.fa"},
         false,
         "Velmor: warning: rows of different files get the same label in the matrix files: "
         "\"a_b\" for a\\tb.fa, a_b.fa (--long-labels keeps whole names).\n"},
        {{"ab.fa", "ab .fa"}, true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SharedLabelWarning(c.entries, c.longLabels), c.warning);
}

}  // namespace
