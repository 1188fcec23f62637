// Row labels of the matrix file: base name without its last extension, cut to ten characters;
// the count behind the label (not the label's own length) decides the padding.
#include <gtest/gtest.h>

#include "driver/matrix_generator.hpp"

namespace {

struct LabelCase {
    const char* entry;
    const char* label;
    std::size_t count;
};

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
        std::size_t count = 99;
        EXPECT_EQ(CMatrixGenerator::RowLabel(c.entry, &count), c.label);
        EXPECT_EQ(count, c.count);
    }
}

}  // namespace
