// Fuzz target for the FASTA cleaner: arbitrary bytes as a FASTA file must give the clean file of a
// plain model of the rules, with the progress line and its origin record and nothing else behind,
// a second call must reuse the clean file untouched and silently, and a limit one byte short of
// the clean text must refuse it and leave nothing behind. Files live in a scratch directory of this
// process, removed at exit.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "derived_files/clean_file.hpp"
#include "failures/run_failure.hpp"

namespace fs = std::filesystem;

namespace {

fs::path g_dir;            // scratch directory of this process
std::ostringstream g_out;  // what the cleaner prints on standard output
std::string g_fasta, g_clean;

bool IsWhiteSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Letters upper-cased, other bytes dropped; ">" writes "#" and discards the rest of its line up
// to and including the line end; one final "#".
std::string ReferenceClean(const std::uint8_t* data, std::size_t size) {
    std::string clean;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = data[i++];
        if (IsWhiteSpace(c)) continue;
        if (c == '>') {
            clean += '#';
            while (i < size && data[i] != '\n') ++i;
            if (i < size) ++i;
        } else if (c >= 'a' && c <= 'z') {
            clean += static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            clean += static_cast<char>(c);
        }
    }
    return clean + '#';
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_fasta_cleaner: %s\n", what);
    std::abort();
}

void RemoveScratch() {
    std::error_code ignored;
    fs::remove_all(g_dir, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "velmor-fuzz-cleaner-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) Fail("cannot create a scratch directory");
    g_dir = pattern;
    g_fasta = (g_dir / "in.fa").string();
    g_clean = g_fasta + ".cln";
    std::atexit(RemoveScratch);
    std::cout.rdbuf(g_out.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream fasta(g_fasta, std::ios::binary | std::ios::trunc);
        fasta.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CFastaCleaner cleaner;
    g_out.str("");
    if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) {
        // Read as gzip: it may fail, but only by its error, leaving no clean file behind.
        try {
            cleaner(g_fasta);
        } catch (const velmor::RunFailure&) {
            if (fs::exists(g_clean)) Fail("clean file left by a failed gzip input");
        }
        fs::remove(g_clean);
        fs::remove(g_clean + ".from");
        fs::remove(g_fasta);
        return 0;
    }
    cleaner(g_fasta);
    const std::string clean = ReadFile(g_clean);
    if (clean != ReferenceClean(data, size)) Fail("clean file differs from the model");
    if (g_out.str() != "CFastaCleaner: Cleaning file " + g_fasta + "...Done.\n") {
        Fail("unexpected progress text");
    }

    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(g_dir)) {
        (void)entry;
        ++files;
    }
    if (files != 3) Fail("files left beside the FASTA file, its clean file and its record");

    // The clean file of the FASTA file as it is is kept as it is.
    g_out.str("");
    cleaner(g_fasta);
    if (ReadFile(g_clean) != clean) Fail("existing clean file was rewritten");
    if (!g_out.str().empty()) Fail("progress text for an existing clean file");

    // One byte short of room for the clean text: refused, with no clean file and no temporary.
    fs::remove(g_clean);
    fs::remove(g_clean + ".from");
    CFastaCleaner tooShort(velmor::Console(), clean.size() - 1);
    bool refused = false;
    try {
        tooShort(g_fasta);
    } catch (const velmor::RunFailure&) {
        refused = true;
    }
    if (!refused) Fail("clean text over the limit accepted");
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(g_dir)) left += entry.path() != g_fasta;
    if (left != 0) Fail("files left by a refused clean text");

    fs::remove(g_fasta);
    return 0;
}
