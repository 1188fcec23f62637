// A full disk (no room, or no inode left) while a run writes its clean file, its suffix array
// file or a matrix file: the run must say which file failed and end with a non-zero status, leave
// nothing half-written under a final name, and a later run with room must give the results of an
// undisturbed run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "faults_support.hpp"
#include "run_velmor.hpp"

namespace {

using faults_test::Contents;
using faults_test::Listings;
using velmor_test::run_velmor;
using velmor_test::TempDir;

constexpr std::size_t kBases = 100000;  // clean file 100002 bytes, suffix array file 400008

// A tmpfs mounted on a folder for the life of the object.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& where) : m_where(where) {
        std::filesystem::create_directory(where);
        m_mounted = mount("tmpfs", where.c_str(), "tmpfs", 0, "size=8m") == 0;
        if (!m_mounted) m_error = std::strerror(errno);
    }
    ~SmallDisk() {
        if (m_mounted && umount(m_where.c_str()) != 0) umount2(m_where.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }
    // Remounts with new limits, such as "size=64k" or "nr_inodes=4".
    bool limit(const std::string& options) {
        return mount("tmpfs", m_where.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }
    // Writes a file that takes all the room left.
    void fill() const {
        const int fd = open((m_where + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::vector<char> block(4096, 'f');
        while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
        }
        if (fd >= 0) close(fd);
    }

  private:
    std::string m_where;
    bool m_mounted = false;
    std::string m_error;
};

std::string Reading(const char* a, const char* b) {
    return std::string("Reading files: disk/") + a + " (seq A) and disk/" + b + " (seq B).\n";
}

struct Case {
    const char* what;
    bool afterFirstRun;  // the limit is set once a first run has made every derived file
    const char* limit;   // tmpfs limits while the run fails, or "fill" to take all the room
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    bool distanceFileWritten;  // before the failure, outside the small disk
};

TEST(FaultsFullDisk, FileThatDoesNotFitIsReportedAndLeavesNoBrokenFile) {
    const std::string same = Reading("x.fa", "x.fa") + "Same files...\n";
    const std::string cleaning = Reading("x.fa", "y.fa") + "cleaning fasta.";
    const std::vector<std::string> base = {"-p", "disk/", "-a", "list"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), base.begin(), base.end());
        return more;
    };

    // The same run with room to spare, in an ordinary folder.
    TempDir reference;
    reference.write("disk/x.fa", faults_test::RandomDnaFasta("x", kBases, 21));
    reference.write("disk/y.fa", faults_test::RandomDnaFasta("y", kBases, 22));
    reference.write("disk/list", "x.fa y.fa\n");
    const auto clean = run_velmor(reference, with({"-o", "out.dist", "-A", "out.acs"}));
    ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
    // Every file that may stand on the small disk, as it must read when it is there.
    auto derived = Contents(reference, "disk");
    const auto matrices = Contents(reference);
    derived.insert(matrices.begin(), matrices.end());

    // A run that finds every derived file in place, up to its matrix files.
    const std::string reused = same + Reading("x.fa", "y.fa") + "cleaning fasta.Done reading. \n" +
                               Reading("y.fa", "x.fa") + "cleaning fasta.Done reading. \n" +
                               Reading("y.fa", "y.fa") + "Same files...\n" + Listings(clean.out);
    const Case cases[] = {
        {"clean file", false, "size=64k", base,
         same + cleaning + "CFastaCleaner: Cleaning file disk/x.fa...\n",
         "CFastaCleaner: Error writing clean file\nFilename: disk/x.fa.cln...\n", 2, false},
        {"suffix array file", false, "size=300k", base,
         same + cleaning +
             "CFastaCleaner: Cleaning file disk/x.fa...Done.\n"
             "CFastaCleaner: Cleaning file disk/y.fa...Done.\n"
             "Constructing suffix array...Writing to file...ERROR: Unable to write suffix array "
             "file disk/y.fa.cln.array: No space left on device\n",
         "", 1, false},
        {"distance matrix file", true, "fill", with({"-o", "disk/out.dist"}),
         reused + "CMatrixGenerator: Encountring problem writing output file: disk/out.dist.\n", "",
         2, false},
        {"ACS length file", true, "fill", with({"-o", "out.dist", "-A", "disk/out.acs"}),
         reused + "CMatrixGenerator: Encountring problem writing output file: disk/out.acs.\n", "",
         2, true},
        // No file can be created at all: the disk has no inode left (the folder, the two links
        // and the list take four; each clean file and its record two more).
        {"clean file, no inode", false, "nr_inodes=4", base, same + cleaning,
         "CFastaCleaner: Error opening clean file\nFilename: disk/x.fa.cln...\n", 2, false},
        {"suffix array file, no inode", false, "nr_inodes=8", base,
         same + cleaning +
             "CFastaCleaner: Cleaning file disk/x.fa...Done.\n"
             "CFastaCleaner: Cleaning file disk/y.fa...Done.\n"
             "Constructing suffix array...Writing to file...ERROR: Unable to open text file "
             "disk/y.fa.cln.array\n",
         "", 1, false},
        {"distance matrix file, no inode", true, "nr_inodes=10", with({"-o", "disk/out.dist"}),
         reused + "CMatrixGenerator: Encountring problem opening output file: disk/out.dist.\n", "",
         2, false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        SmallDisk disk(dir.file("disk"));
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
        // The inputs stay outside the small disk; only the derived files and matrices go on it.
        dir.write("x.fa", reference.read("disk/x.fa"));
        dir.write("y.fa", reference.read("disk/y.fa"));
        std::filesystem::create_symlink("../x.fa", dir.file("disk/x.fa"));
        std::filesystem::create_symlink("../y.fa", dir.file("disk/y.fa"));
        dir.write("disk/list", "x.fa y.fa\n");

        if (c.afterFirstRun) {
            ASSERT_EQ(run_velmor(dir, base).status, 0);
            dir.remove("out.dist");
        }
        if (std::string(c.limit) == "fill") {
            disk.fill();
        } else {
            ASSERT_TRUE(disk.limit(c.limit));
        }
        const auto run = run_velmor(dir, c.args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ((run.out + run.err).find("terminate called"), std::string::npos);

        // Whatever stands under a final name is complete; nothing else was left behind.
        for (const auto& file : Contents(dir, "disk")) {
            if (file.first == "list" || file.first == "filler") continue;
            ASSERT_EQ(derived.count(file.first), 1u) << file.first << " left on the disk";
            EXPECT_TRUE(file.second == derived.at(file.first)) << file.first << " is broken";
        }
        if (c.distanceFileWritten) {
            EXPECT_TRUE(dir.read("out.dist") == matrices.at("out.dist"));
        }

        // With room again the run completes as if nothing had happened.
        dir.remove("disk/filler");
        ASSERT_TRUE(disk.limit("size=8m,nr_inodes=1000"));
        const auto again = run_velmor(dir, c.args);
        EXPECT_EQ(again.status, 0) << again.out;
        EXPECT_EQ(Listings(again.out), Listings(clean.out));
        for (const auto& file : Contents(dir, "disk")) {
            if (file.first == "list") continue;
            EXPECT_TRUE(derived.count(file.first) == 1 && file.second == derived.at(file.first))
                << file.first;
        }
    }
}

TEST(FaultsFullDisk, ListingsThatCannotBeWrittenAreNotReportedAsSuccess) {
    TempDir dir;
    dir.write("x.fa", ">x\nACGTACGT\n");
    dir.write("y.fa", ">y\nACGGT\n");
    dir.write("list", "x.fa y.fa\n");
    const auto clean = run_velmor(dir, {"-a", "list"});
    ASSERT_EQ(clean.status, 0);
    const std::string distances = dir.read("out.dist");
    dir.remove("out.dist");

    for (const char* output : {">/dev/full", ">&-"}) {
        SCOPED_TRACE(output);
        const auto run = velmor_test::run_program(
            dir, {"/bin/sh", "-c", std::string("exec \"$0\" -a list ") + output,
                  velmor_test::velmor_binary()});
        EXPECT_EQ(run.err, "Velmor: standard output could not be written.\n");
        EXPECT_EQ(run.status, 2);
        // The matrix file does not depend on the console and is complete.
        EXPECT_EQ(dir.read("out.dist"), distances);
    }
}

// Without a standard output (closed, or a full disk), the messages meant for it reach standard
// error; without a standard input (closed, or a folder), "-a -" is no empty list.
TEST(FaultsFullDisk, MissingStandardStreamsAreReportedOnStandardError) {
    TempDir dir;
    dir.write("x.fa", ">x\nACGTACGT\n");
    dir.write("y.fa", ">y\nACGGT\n");
    dir.write("out.dist", "before\n");
    const std::string list = "CMatrixGenerator: Encountring problem opening argument file: ";
    const std::string matrix = "CMatrixGenerator: Encountring problem writing output file: -.\n";
    const struct {
        const char* command;
        std::string out;
        std::string err;
    } cases[] = {
        {"exec \"$0\" -a missing >&-", "", list + "missing.\n"},
        {"exec \"$0\" -a missing >/dev/full", "", list + "missing.\n"},
        {"exec \"$0\" -q -a - <&-", list + "-.\n", ""},
        {"exec \"$0\" -q -a - < .", list + "-.\n", ""},
        {"exec \"$0\" -q x.fa y.fa -o - >&-", "", matrix},
        {"exec \"$0\" -q x.fa y.fa -o - >/dev/full", "", matrix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto run = velmor_test::run_program(
            dir, {"/bin/sh", "-c", c.command, velmor_test::velmor_binary()});
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(dir.read("out.dist"), "before\n");
    }
}

}  // namespace
