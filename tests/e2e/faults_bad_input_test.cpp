// Inputs a user may hand over by mistake (unreadable, empty, binary or huge-lined FASTA files,
// a folder, odd or binary argument files, missing entries): each run ends with its exact console
// text and status, and a failed run writes no matrix file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine_support.hpp"
#include "faults_support.hpp"
#include "run_as_nobody.hpp"
#include "run_velmor.hpp"

namespace {

using faults_test::FreshRunProgress;
using velmor_test::TempDir;

// The clean text of a FASTA file, found record by record: the letters up to the next ">",
// upper-cased, then "#"; a ">" loses the rest of its line, however long.
std::string ExpectedClean(const std::string& fasta) {
    std::string clean;
    std::size_t from = 0;
    for (;;) {
        const std::size_t header = fasta.find('>', from);
        const std::size_t end = header == std::string::npos ? fasta.size() : header;
        for (std::size_t i = from; i < end; ++i) {
            const char c = fasta[i];
            if (c >= 'a' && c <= 'z') clean.push_back(static_cast<char>(c - 'a' + 'A'));
            if (c >= 'A' && c <= 'Z') clean.push_back(c);
        }
        clean.push_back('#');
        if (header == std::string::npos) return clean;
        const std::size_t lineEnd = fasta.find('\n', header);
        if (lineEnd == std::string::npos) return clean + "#";
        from = lineEnd + 1;
    }
}

std::string RandomBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(engine() >> 24));
    bytes[0] = '\0';
    bytes[1] = static_cast<char>(0xE9);
    return bytes;
}

std::string RandomBases(std::size_t count, std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::string bases;
    for (std::size_t i = 0; i < count; ++i) bases.push_back("ACGT"[engine() >> 30]);
    return bases;
}

std::string Same(const std::string& name) {
    return "Reading files: " + name + " (seq A) and " + name + " (seq B).\nSame files...\n";
}

std::string Reading(const std::string& a, const std::string& b) {
    return "Reading files: " + a + " (seq A) and " + b + " (seq B).\n";
}

struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    std::string list;
    std::string unreadable;  // a file the run may not read, or ""
    std::string folder;      // a folder listed as a FASTA file, or ""
    // A run that succeeds lists names (in order) and their clean texts; a failing one has these
    // empty and gives out, err and status.
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::string out = "";
    std::string err = "";
    int status = 0;
    std::vector<std::string> args = {"-a", "list"};
    std::set<std::string> prepared = {};  // names whose suffix array file is among files
    std::string warning = "";             // standard error of a run that succeeds
};

const char kPartner[] = ">p\nAC\n";  // clean text #AC#, short so that expected matrices are quick

TEST(FaultsBadInput, EachRunEndsWithItsExactTextStatusAndFiles) {
    const std::string binary = RandomBytes(8192, 41);
    const std::string longHeader = RandomBases(1 << 20, 42);  // letters, so none may leak through
    const std::string longLine = RandomBases(1 << 20, 43);
    const std::string cleaned = "CFastaCleaner: Cleaning file p.fa...Done.\n";
    // A name read from a binary argument file; cut at its NUL it would name a.fa.
    const std::string nul = std::string("a.fa") + '\0' + "junk";
    // Messages show the name's control characters escaped.
    const std::string shownNul = "a.fa\\x00junk";
    // The longest name whose suffix array file still fits a folder of 255-byte names.
    const std::string longest = std::string(242, 's') + ".fa";
    const Case cases[] = {
        {"unreadable FASTA file",
         {{"p.fa", kPartner}, {"u.fa", ">u\nACGT\n"}},
         "p.fa u.fa\n",
         "u.fa",
         "",
         {},
         {},
         Same("p.fa") + Reading("p.fa", "u.fa") + "cleaning fasta." + cleaned,
         "CFastaCleaner: Error opening fasta fileFilename: u.fa\n",
         2},
        {"empty FASTA file",
         {{"e.fa", ""}, {"p.fa", kPartner}},
         "e.fa p.fa\n",
         "",
         "",
         {"e.fa", "p.fa"},
         {"#", "#AC#"},
         "",
         "",
         0,
         {"-a", "list"},
         {},
         "Velmor: warning: e.fa holds no sequence letters (empty, or headers only): its distance "
         "of 0 to every file says nothing; mend it or leave it out of the list.\n"},
        {"binary file",
         {{"bin.fa", binary}, {"p.fa", kPartner}},
         "bin.fa p.fa\n",
         "",
         "",
         {"bin.fa", "p.fa"},
         {ExpectedClean(binary), "#AC#"}},
        {"1 MB header line, then a 1 MB sequence line without a line end",
         {{"long.fa", ">" + longHeader + "\n" + longLine}, {"p.fa", kPartner}},
         "long.fa p.fa\n",
         "",
         "",
         {"long.fa", "p.fa"},
         {"#" + longLine + "#", "#AC#"}},
        {"1 MB header line without a line end",
         {{"long.fa", ">" + longHeader}, {"p.fa", kPartner}},
         "long.fa p.fa\n",
         "",
         "",
         {"long.fa", "p.fa"},
         {"##", "#AC#"}},
        {"folder listed as a FASTA file",
         {{"p.fa", kPartner}},
         "p.fa d.fa\n",
         "",
         "d.fa",
         {},
         {},
         Same("p.fa") + Reading("p.fa", "d.fa") + "cleaning fasta." + cleaned +
             "CFastaCleaner: Cleaning file d.fa...\n",
         "CFastaCleaner: Error reading fasta file\nFilename: d.fa\n",
         2},
        {"FASTA name as long as the folder allows, its suffix array file prepared",
         {{longest, ">l\nACGTACGT\n"},
          {longest + ".cln.array", engine_test::SuffixArrayFile("#ACGTACGT#")},
          {"p.fa", kPartner}},
         longest + " p.fa\n",
         "",
         "",
         {longest, "p.fa"},
         {"#ACGTACGT#", "#AC#"},
         "",
         "",
         0,
         {"-a", "list"},
         {longest}},
        {"FASTA name as long as the folder allows",
         {{longest, ">l\nACGTACGT\n"}, {"p.fa", kPartner}},
         longest + " p.fa\n",
         "",
         "",
         {longest, "p.fa"},
         {"#ACGTACGT#", "#AC#"}},
        {"argument file with CRLF line ends",
         {{"p.fa", kPartner}, {"q.fa", ">q\nCAG\n"}},
         "p.fa\r\nq.fa\r\n",
         "",
         "",
         {"p.fa", "q.fa"},
         {"#AC#", "#CAG#"}},
        {"argument file without a final line end",
         {{"p.fa", kPartner}, {"q.fa", ">q\nCAG\n"}},
         "p.fa\nq.fa",
         "",
         "",
         {"p.fa", "q.fa"},
         {"#AC#", "#CAG#"}},
        {"argument file of comments only",
         {{"p.fa", kPartner}},
         "#p.fa\n#q.fa #\n",
         "",
         "",
         {},
         {}},
        {"argument file that is a folder",
         {},
         "",
         "",
         "lists",
         {},
         {},
         "CMatrixGenerator: Encountring problem opening argument file: lists.\n",
         "",
         2,
         {"-a", "lists"}},
        {"argument file with a NUL byte inside a name",
         {{"a.fa", ">a\nACGT\n"}, {"p.fa", kPartner}},
         nul + " p.fa\n",
         "",
         "",
         {},
         {},
         Same(shownNul) + Reading(shownNul, "p.fa") + "cleaning fasta.",
         "CFastaCleaner: Error opening fasta fileFilename: " + shownNul + "\n",
         2},
        {"argument file with a NUL byte inside a name, cleaning overridden",
         {{"a.fa", ">a\nACGT\n"}, {"p.fa", kPartner}},
         nul + " p.fa\n",
         "",
         "",
         {},
         {},
         Same(shownNul) + Reading(shownNul, "p.fa") + "clean overidden.CPWDistanceCalculator: " +
             "Problem opening clean file " + shownNul + ".cln\n",
         "",
         2,
         {"-a", "list", "-C"}},
        {"argument file naming a file that does not exist",
         {{"p.fa", kPartner}},
         "p.fa missing.fa\n",
         "",
         "",
         {},
         {},
         Same("p.fa") + Reading("p.fa", "missing.fa") + "cleaning fasta." + cleaned,
         "CFastaCleaner: Error opening fasta fileFilename: missing.fa\n",
         2},
    };

    // Root reads whatever the permission bits say; such a run drops to user nobody instead.
    const velmor_test::NobodySandbox nobody;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool asNobody = !c.unreadable.empty() && geteuid() == 0;
        if (asNobody && !nobody.unavailable().empty()) {
            std::cout << "[ skipped ] " << c.what << ": " << nobody.unavailable() << "\n";
            continue;
        }
        const TempDir dir(asNobody ? nobody.path()
                                   : std::filesystem::temp_directory_path().string());
        for (const auto& file : c.files) dir.write(file.first, file.second);
        dir.write("list", c.list);
        if (!c.folder.empty()) std::filesystem::create_directory(dir.file(c.folder));
        if (!c.unreadable.empty())
            std::filesystem::permissions(dir.file(c.unreadable), std::filesystem::perms::none);
        velmor_test::RunResult run;
        if (asNobody) {
            std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
            run = nobody.run(dir, c.args);
        } else {
            run = velmor_test::run_velmor(dir, c.args);
        }

        const bool succeeds = c.out.empty();
        if (succeeds) {
            EXPECT_EQ(run.out, FreshRunProgress(c.names, c.prepared) +
                                   engine_e2e::WholeSequenceListings(c.names, c.texts, false));
            EXPECT_EQ(run.err, c.warning);
            EXPECT_EQ(run.status, 0);
        } else {
            EXPECT_EQ(run.out, c.out);
            EXPECT_EQ(run.err, c.err);
            EXPECT_EQ(run.status, c.status);
        }

        // The files: the inputs, the derived files of the listed names, and the distance file
        // only after a run that succeeded.
        std::set<std::string> expected = {"list"};
        for (const auto& file : c.files) expected.insert(file.first);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            if (c.names.size() < 2) break;  // a single name is never cleaned
            EXPECT_TRUE(dir.read(c.names[i] + ".cln") == c.texts[i]) << c.names[i];
            expected.insert(c.names[i] + ".cln");
            expected.insert(c.names[i] + ".cln.from");
            expected.insert(c.names[i] + ".cln.array");
            if (c.texts[i].size() < 10000) {
                EXPECT_EQ(dir.read(c.names[i] + ".cln.array"),
                          engine_test::SuffixArrayFile(c.texts[i]));
            }
        }
        for (const auto& file : c.files) {  // cleaned before a failure
            if (c.out.find("Cleaning file " + file.first + "...Done.") != std::string::npos) {
                expected.insert(file.first + ".cln");
                expected.insert(file.first + ".cln.from");
            }
        }
        if (succeeds) expected.insert("out.dist");
        const auto files = dir.files();
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), expected);
        if (succeeds && c.names.empty()) {
            EXPECT_EQ(dir.read("out.dist"), "\t0\n");
        }
    }
}

}  // namespace
