// Derived files in an index folder: inputs in read-only folders can be compared, two inputs of
// the same base name keep their own derived files, later runs reuse them, and messages name
// the derived files where they are.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "derived_files/index_folder.hpp"
#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using velmor_test::RunResult;
using velmor_test::TempDir;

const std::string kX1 = ">x\nACGTACGGTTGCAACGT\n";
const std::string kX2 = ">x\nACGTTTGACCAGGTACG\n";

TEST(IndexDirE2E, ReadOnlyInputsWithTheSameBaseName) {
    TempDir beside;
    beside.write("in1/x.fa", kX1);
    beside.write("in2/x.fa", kX2);
    const RunResult expected = velmor_test::run_velmor(beside, {"in1/x.fa", "in2/x.fa"});
    ASSERT_EQ(expected.status, 0);

    TempDir dir;
    dir.write("in1/x.fa", kX1);
    dir.write("in2/x.fa", kX2);
    ASSERT_EQ(mkdir(dir.file("idx").c_str(), 0700), 0);
    for (const char* folder : {"in1", "in2"}) chmod(dir.file(folder).c_str(), 0555);
    // Root writes wherever it likes; to meet a read-only folder the run drops to user nobody,
    // who then owns the index folder.
    const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (geteuid() == 0 && nobody == nullptr) GTEST_SKIP() << "running as root without user nobody";
    auto run = [&](const std::vector<std::string>& args) {
        if (nobody == nullptr) return velmor_test::run_velmor(dir, args);
        return velmor_test::run_velmor_as_user(dir, nobody->pw_uid, nobody->pw_gid, args);
    };
    if (nobody != nullptr) {
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        ASSERT_EQ(chown(dir.file("idx").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }

    const std::vector<std::string> args = {"--index-dir=idx", "in1/x.fa", "in2/x.fa"};
    const RunResult first = run(args);
    EXPECT_EQ(first.status, 0) << first.out << first.err;
    // The two rows share the label "x", which both runs point out alike.
    EXPECT_NE(expected.err.find("\"x\" for in1/x.fa, in2/x.fa"), std::string::npos);
    EXPECT_EQ(first.err, expected.err);
    EXPECT_EQ(first.out, expected.out);
    EXPECT_EQ(dir.read("out.dist"), beside.read("out.dist"));
    EXPECT_EQ(faults_test::Names(dir, "in1"), std::set<std::string>{"x.fa"});
    EXPECT_EQ(faults_test::Names(dir, "in2"), std::set<std::string>{"x.fa"});

    const std::string stem1 = velmor::IndexStem("idx", dir.file("in1/x.fa"));
    const std::string stem2 = velmor::IndexStem("idx", dir.file("in2/x.fa"));
    ASSERT_NE(stem1, stem2);
    auto base = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    EXPECT_EQ(faults_test::Names(dir, "idx"),
              (std::set<std::string>{base(stem1) + ".cln", base(stem1) + ".cln.array",
                                     base(stem1) + ".cln.from", base(stem2) + ".cln",
                                     base(stem2) + ".cln.array", base(stem2) + ".cln.from"}));
    EXPECT_EQ(dir.read(stem1 + ".cln"), beside.read("in1/x.fa.cln"));
    EXPECT_EQ(dir.read(stem2 + ".cln.array"), beside.read("in2/x.fa.cln.array"));

    // A later run reuses them: nothing is cleaned or sorted again.
    const RunResult second = run(args);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out.find("Cleaning file"), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("Constructing"), std::string::npos) << second.out;

    // Messages name the derived file where it was looked for.
    dir.remove(stem1 + ".cln");
    const RunResult missing = run({"-C", "-i", "idx", "in1/x.fa", "in2/x.fa"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("Problem opening clean file " + stem1 + ".cln\n"), std::string::npos)
        << missing.out;
}

}  // namespace
