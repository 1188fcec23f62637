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

// Bytes of FASTA read at a time.
constexpr std::size_t kCleanBlock = std::size_t{1} << 16;

// Opens name for reading and writing without truncating it: true when it exists and is
// writable, which is what "already cleaned" means here.
bool OpensForUpdate(std::ofstream& stream, const std::string& name) {
    stream.clear();
    stream.open(name, std::ios::in | std::ios::out | std::ios::binary);
    if (!stream.is_open()) return false;
    stream.close();
    return true;
}

// Reports a failure after "Cleaning file" was printed and ends the run by throwing payload.
[[noreturn]] void Fail(const std::string& what, const std::string& fileName, const char* payload) {
    // Ends the "Cleaning file" line already on the console.
    velmor::console::Log() << std::endl;
    std::cerr << "CFastaCleaner: " << what << std::endl << "Filename: " << fileName << std::endl;
    throw payload;
}

[[noreturn]] void Fail(const char* what, const std::string& fileName) {
    Fail(what, fileName, what);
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

enum class CleanOutcome { written, writeFailed, tooLong };

// Cleans everything that in yields, block by block, into write(clean block), the final "#"
// included; stops at the first failed write, or once the clean text would exceed longestText.
// A read failure ends the input early: the caller asks in.Problem().
template <class Write>
CleanOutcome CleanAll(CFastaSource& in, std::uint64_t longestText, Write&& write) {
    std::array<char, kCleanBlock> block;
    std::string clean;
    clean.reserve(block.size());
    std::uint64_t written = 0;
    CCleanFilter filter;
    for (;;) {
        const std::size_t got = in.Read(block.data(), block.size());
        if (got == 0) break;
        clean.clear();
        filter.Append(block.data(), got, clean);
        // The final "#" still follows whatever comes next.
        written += clean.size();
        if (written + 1 > longestText) return CleanOutcome::tooLong;
        if (!write(clean)) return CleanOutcome::writeFailed;
    }
    if (written + 1 > longestText) return CleanOutcome::tooLong;
    return write(std::string(1, '#')) ? CleanOutcome::written : CleanOutcome::writeFailed;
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
    const CleanOutcome outcome = CleanAll(m_in, m_longestText, [&](const std::string& clean) {
        return out.Write(clean.data(), clean.size());
    });
    const char* readProblem = m_in.Problem();
    m_in.Close();
    if (readProblem != nullptr) {
        out.Abandon();
        Fail(readProblem, fastaFile);
    }
    if (outcome == CleanOutcome::tooLong) {
        out.Abandon();
        Fail("Clean text too long; texts must be smaller than " +
                 std::to_string(m_longestText + 1) + " bytes",
             fastaFile, "Clean text too long");
    }
    if (outcome == CleanOutcome::writeFailed || !out.Commit()) {
        Fail("Error writing clean file", cleanFile + "...");
    }
    velmor::console::Log() << "Done." << std::endl;
}

void CCleanFilter::Append(const char* block, std::size_t size, std::string& clean) {
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(block[i]);
        if (m_inHeader) {
            m_inHeader = c != '\n';
        } else if (c == '>') {
            clean.push_back('#');
            m_inHeader = true;
        } else if (c >= 'a' && c <= 'z') {
            clean.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if (c >= 'A' && c <= 'Z') {
            clean.push_back(static_cast<char>(c));
        }
        // White space and every other byte are dropped.
    }
}

bool CleanTextOf(const std::string& fastaFile, std::string& clean, std::uint64_t longestText) {
    clean.clear();
    if (fastaFile.find('\0') != std::string::npos || KindOfInput(fastaFile) == InputKind::other)
        return false;
    CFastaSource in;
    if (!in.Open(fastaFile)) return false;
    const CleanOutcome outcome = CleanAll(in, longestText, [&](const std::string& block) {
        clean += block;
        return true;
    });
    return outcome == CleanOutcome::written && in.Problem() == nullptr;
}
