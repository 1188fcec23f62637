// The clean file is written under a temporary name beside it and renamed into place only once
// every byte is written, on the disk and the file closed, so no reader, no second run cleaning
// the same input at the same time, and no run after a crash ever sees a partial clean file.
#include "engine/fasta_cleaner.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "engine/file_age.hpp"

namespace {

// Unique per process, so that concurrent runs never write into each other's file. It stays
// within the longest name its folder allows: a clean file whose own name is close to that limit
// lends only the start of it.
std::string TemporaryName(const std::string& cleanFile) {
    const std::string suffix = ".tmp" + std::to_string(static_cast<long>(getpid()));
    const std::size_t slash = cleanFile.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : cleanFile.substr(0, slash + 1);
    std::string name = cleanFile.substr(folder.size());
    long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = 255;
    const std::size_t room = static_cast<std::size_t>(longest);
    if (name.size() + suffix.size() > room && room > suffix.size())
        name.resize(room - suffix.size());
    return folder + name + suffix;
}

// Opens name for reading and writing without truncating it: true when it exists and is
// writable, which is what "already cleaned" means here.
bool OpensForUpdate(std::ofstream& stream, const std::string& name) {
    stream.clear();
    stream.open(name, std::ios::in | std::ios::out | std::ios::binary);
    if (!stream.is_open()) return false;
    stream.close();
    return true;
}

// Flushes the named file to the disk, so that after a crash the renamed clean file is never
// found empty or short (file systems may commit the rename before the data).
bool ReachesDisk(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

// Reports a failure after "Cleaning file" was printed and ends the run; what is also the
// payload thrown.
[[noreturn]] void Fail(const char* what, const std::string& fileName) {
    // Ends the "Cleaning file" line already on the console.
    std::cout << std::endl;
    std::cerr << "CFastaCleaner: " << what << std::endl << "Filename: " << fileName << std::endl;
    throw what;
}

// The clean file of fastaFile cannot be created; nothing was printed on the console yet.
[[noreturn]] void FailOpeningCleanFile(const std::string& fastaFile) {
    std::cerr << "CFastaCleaner: Error opening clean file" << std::endl
              << "Filename: " << fastaFile << ".cln..." << std::endl;
    throw "Error opening clean file";
}

}  // namespace

void CFastaCleaner::operator()(const std::string& fastaFile) {
    const std::string cleanFile = fastaFile + ".cln";
    // No file has a name with a NUL byte in it (one read from a binary argument file); the
    // system would cut such a name short at the NUL and open some other file.
    const bool nameless = fastaFile.find('\0') != std::string::npos;
    // A clean file made before its FASTA file was last changed holds the old sequence.
    const bool stale = !nameless && IsOlderThanSource(cleanFile, fastaFile);
    if (!nameless && !stale && OpensForUpdate(m_out, cleanFile)) return;

    m_out.clear();
    if (!nameless) m_in.Open(fastaFile);
    if (!m_in.IsOpen()) {
        std::cerr << "CFastaCleaner: Error opening fasta file"
                  << "Filename: " << fastaFile << std::endl;
        throw "Error opening fasta file";
    }

    std::error_code ignored;
    if (!stale && std::filesystem::exists(std::filesystem::symlink_status(cleanFile, ignored))) {
        // Either a clean file we may not overwrite, or one that a concurrent run has just put
        // in place; the latter is as good as ours.
        m_in.Close();
        if (OpensForUpdate(m_out, cleanFile)) return;
        FailOpeningCleanFile(fastaFile);
    }

    const std::string temporary = TemporaryName(cleanFile);
    m_out.open(temporary, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!m_out.is_open()) {
        m_in.Close();
        FailOpeningCleanFile(fastaFile);
    }

    std::cout << "CFastaCleaner: Cleaning file " << fastaFile << "..." << std::flush;
    CleanStream();
    const char* readProblem = m_in.Problem();
    m_in.Close();
    m_out.close();
    if (readProblem != nullptr) {
        std::remove(temporary.c_str());
        Fail(readProblem, fastaFile);
    }
    if (m_out.fail() || !ReachesDisk(temporary) ||
        std::rename(temporary.c_str(), cleanFile.c_str()) != 0) {
        std::remove(temporary.c_str());
        Fail("Error writing clean file", cleanFile + "...");
    }
    std::cout << "Done." << std::endl;
}

void CFastaCleaner::CleanStream() {
    std::array<char, 1 << 16> block;
    std::string clean;
    clean.reserve(block.size());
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
        m_out.write(clean.data(), static_cast<std::streamsize>(clean.size()));
    }
    m_out.put('#');
}
