// The clean file goes through the writer of every derived file: a temporary beside it, renamed
// into place only once every byte is written and on the disk, so no reader, no second run
// cleaning the same input at the same time, and no run after a crash ever sees a partial clean
// file.
#include "engine/fasta_cleaner.hpp"

#include <array>
#include <filesystem>
#include <iostream>

#include "atomic_file/atomic_file.hpp"
#include "console/console.hpp"
#include "derived_files/derived_file_names.hpp"
#include "engine/file_age.hpp"
#include "engine/input_kind.hpp"

namespace {

// Opens name for reading and writing without truncating it: true when it exists and is
// writable, which is what "already cleaned" means here.
bool OpensForUpdate(std::ofstream& stream, const std::string& name) {
    stream.clear();
    stream.open(name, std::ios::in | std::ios::out | std::ios::binary);
    if (!stream.is_open()) return false;
    stream.close();
    return true;
}

// Reports a failure after "Cleaning file" was printed and ends the run; what is also the
// payload thrown.
[[noreturn]] void Fail(const char* what, const std::string& fileName) {
    // Ends the "Cleaning file" line already on the console.
    velmor::console::Log() << std::endl;
    std::cerr << "CFastaCleaner: " << what << std::endl << "Filename: " << fileName << std::endl;
    throw what;
}

// The FASTA file cannot be opened; nothing was printed on the console yet.
[[noreturn]] void FailOpeningFastaFile(const std::string& fastaFile) {
    std::cerr << "CFastaCleaner: Error opening fasta file"
              << "Filename: " << fastaFile << std::endl;
    throw "Error opening fasta file";
}

// The clean file of fastaFile cannot be created; nothing was printed on the console yet.
[[noreturn]] void FailOpeningCleanFile(const std::string& fastaFile) {
    std::cerr << "CFastaCleaner: Error opening clean file" << std::endl
              << "Filename: " << velmor::CleanFileName(fastaFile) << "..." << std::endl;
    throw "Error opening clean file";
}

}  // namespace

CFastaCleaner::CFastaCleaner(std::uint64_t longestText) : m_longestText(longestText) {}

void CFastaCleaner::operator()(const std::string& fastaFile) {
    const std::string cleanFile = velmor::CleanFileName(fastaFile);
    // No file has a name with a NUL byte in it (one read from a binary argument file); the
    // system would cut such a name short at the NUL and open some other file.
    const bool nameless = fastaFile.find('\0') != std::string::npos;
    // A clean file made before its FASTA file was last changed holds the old sequence.
    const bool stale = !nameless && IsOlderThanSource(cleanFile, fastaFile);
    if (!nameless && !stale && OpensForUpdate(m_out, cleanFile)) return;

    m_out.clear();
    // A device would be cleaned for ever and a pipe would block the open; a folder opens and
    // fails at reading.
    if (nameless || KindOfInput(fastaFile) == InputKind::other) FailOpeningFastaFile(fastaFile);
    if (!m_in.Open(fastaFile)) FailOpeningFastaFile(fastaFile);

    std::error_code ignored;
    if (!stale && std::filesystem::exists(std::filesystem::symlink_status(cleanFile, ignored))) {
        // Either a clean file we may not overwrite, or one that a concurrent run has just put
        // in place; the latter is as good as ours.
        m_in.Close();
        if (OpensForUpdate(m_out, cleanFile)) return;
        FailOpeningCleanFile(fastaFile);
    }

    velmor::AtomicFile out(cleanFile);
    if (!out.Open()) {
        m_in.Close();
        FailOpeningCleanFile(fastaFile);
    }

    velmor::console::Log() << "CFastaCleaner: Cleaning file " << fastaFile << "..." << std::flush;
    const Outcome outcome = CleanStream(out);
    const char* readProblem = m_in.Problem();
    m_in.Close();
    if (readProblem != nullptr) {
        out.Abandon();
        Fail(readProblem, fastaFile);
    }
    if (outcome == Outcome::tooLong) {
        out.Abandon();
        velmor::console::Log() << std::endl;
        std::cerr << "CFastaCleaner: Clean text too long; texts must be smaller than "
                  << m_longestText + 1 << " bytes" << std::endl
                  << "Filename: " << fastaFile << std::endl;
        throw "Clean text too long";
    }
    if (outcome == Outcome::writeFailed || !out.Commit()) {
        Fail("Error writing clean file", cleanFile + "...");
    }
    velmor::console::Log() << "Done." << std::endl;
}

CFastaCleaner::Outcome CFastaCleaner::CleanStream(velmor::AtomicFile& out) {
    std::array<char, 1 << 16> block;
    std::string clean;
    clean.reserve(block.size());
    std::uint64_t written = 0;
    bool inHeader = false;  // discarding the rest of a ">" line, up to and including its line end
    for (;;) {
        const std::size_t got = m_in.Read(block.data(), block.size());
        if (got == 0) break;
        clean.clear();
        for (std::size_t i = 0; i < got; ++i) {
            const unsigned char c = static_cast<unsigned char>(block[i]);
            if (inHeader) {
                inHeader = c != '\n';
            } else if (c == '>') {
                clean.push_back('#');
                inHeader = true;
            } else if (c >= 'a' && c <= 'z') {
                clean.push_back(static_cast<char>(c - 'a' + 'A'));
            } else if (c >= 'A' && c <= 'Z') {
                clean.push_back(static_cast<char>(c));
            }
            // White space and every other byte are dropped.
        }
        // The final "#" still follows whatever comes next.
        written += clean.size();
        if (written + 1 > m_longestText) return Outcome::tooLong;
        if (!out.Write(clean)) return Outcome::writeFailed;
    }
    if (written + 1 > m_longestText) return Outcome::tooLong;
    return out.Write("#", 1) ? Outcome::written : Outcome::writeFailed;
}
