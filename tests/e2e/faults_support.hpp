// Helpers shared by the fault and robustness tests: large deterministic inputs, the parts of a
// run's output that must not depend on how the run was disturbed, and snapshots of a folder.
#ifndef VELMOR_TESTS_E2E_FAULTS_SUPPORT_HPP
#define VELMOR_TESTS_E2E_FAULTS_SUPPORT_HPP

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "run_velmor.hpp"

namespace faults_test {

// A one-record FASTA file of length random bases in lines of 60. The bases come straight from
// the engine's bits, so the text is the same with every standard library.
inline std::string RandomDnaFasta(const std::string& header, std::size_t length,
                                  std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::string fasta = ">" + header + "\n";
    for (std::size_t i = 0; i < length; ++i) {
        fasta.push_back("ACGT"[engine() >> 30]);
        if (i % 60 == 59 || i + 1 == length) fasta.push_back('\n');
    }
    return fasta;
}

// Both matrix listings at the end of a run's standard output (empty when there are none).
inline std::string Listings(const std::string& out) {
    const std::size_t at = out.find("Distance matrix:\n");
    return at == std::string::npos ? std::string() : out.substr(at);
}

// Name and contents of every regular file directly in folder.
inline std::map<std::string, std::string> Contents(const velmor_test::TempDir& dir,
                                                   const std::string& folder = "") {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file(folder))) {
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        const std::string name = entry.path().filename().string();
        files[name] = velmor_test::ComparableContent(
            name, dir.read(folder.empty() ? name : folder + "/" + name));
    }
    return files;
}

// Names of the entries directly in folder, whatever their kind.
inline std::set<std::string> Names(const velmor_test::TempDir& dir,
                                   const std::string& folder = "") {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file(folder), ignored))
        names.insert(entry.path().filename().string());
    return names;
}

// The console text of a whole-sequence run over names in a folder that holds no clean file and
// no suffix array file yet, other than the suffix array files of prepared, up to the listings.
inline std::string FreshRunProgress(const std::vector<std::string>& names,
                                    const std::set<std::string>& prepared = {}) {
    std::set<std::string> cleaned;
    std::set<std::string> built = prepared;
    std::string out;
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            out += "Reading files: " + a + " (seq A) and " + b + " (seq B).\n";
            if (a == b) {
                out += "Same files...\n";
                continue;
            }
            out += "cleaning fasta.";
            for (const std::string& name : {a, b}) {
                if (cleaned.insert(name).second)
                    out += "CFastaCleaner: Cleaning file " + name + "...Done.\n";
            }
            if (built.insert(b).second)
                out += "Constructing suffix array...Writing to file...Done.\n";
            out += "Done reading. \n";
        }
    }
    return out;
}

}  // namespace faults_test

#endif
