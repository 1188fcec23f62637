// A suffix array file of the right size that does not hold the suffix array of its clean text
// (damaged on disk, or left from an older clean file of the same length) is rebuilt, never
// trusted: trusting it crashed the matching or gave wrong distances.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::TempDir;

const char kTextA[] = "#ACGTACGTTTGA#";
const char kTextB[] = "#ACGGTACCAGTT#";

// One 4-byte record of a suffix array file.
std::string Record(std::uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
    return bytes;
}

TEST(FaultsDamagedArray, SuffixArrayFileOfTheRightSizeButWrongEntriesIsRebuilt) {
    const std::string good = engine_test::SuffixArrayFile(kTextB);
    const struct {
        const char* what;
        std::function<std::string()> damaged;
    } cases[] = {
        {"an entry out of range", [&] { return Record(1000000) + good.substr(4); }},
        {"an entry repeated", [&] { return good.substr(0, 4) + good.substr(0, good.size() - 4); }},
        {"entries in the wrong order",
         [&] {
             std::string bytes;
             for (std::size_t k = good.size(); k >= 4; k -= 4) bytes += good.substr(k - 4, 4);
             return bytes;
         }},
        {"the array of another text of the same length",
         [&] { return engine_test::SuffixArrayFile("#TTGACCATGGCA#"); }},
    };

    const std::vector<std::string> names = {"a.fa", "b.fa"};
    const std::string listings = engine_e2e::WholeSequenceListings(names, {kTextA, kTextB}, false);
    const std::string rebuilt =
        "Reading files: a.fa (seq A) and a.fa (seq B).\nSame files...\n"
        "Reading files: a.fa (seq A) and b.fa (seq B).\n"
        "cleaning fasta.Constructing suffix array...Writing to file...Done.\nDone reading. \n"
        "Reading files: b.fa (seq A) and a.fa (seq B).\ncleaning fasta.Done reading. \n"
        "Reading files: b.fa (seq A) and b.fa (seq B).\nSame files...\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("a.fa", ">x\nACGTACGTTTGA\n");
        dir.write("b.fa", ">y\nACGGTACCAGTT\n");
        dir.write("list", "a.fa b.fa\n");
        ASSERT_EQ(velmor_test::run_velmor(dir, {"-a", "list"}).status, 0);
        ASSERT_EQ(dir.read("b.fa.cln"), kTextB);
        const std::string damaged = c.damaged();
        ASSERT_EQ(damaged.size(), good.size());
        dir.write("b.fa.cln.array", damaged);

        const auto run = velmor_test::run_velmor(dir, {"-a", "list"});
        EXPECT_EQ(run.out, rebuilt + listings);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(dir.read("b.fa.cln.array"), good);
    }
}

}  // namespace
