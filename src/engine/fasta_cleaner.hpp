// Turns a FASTA file into its clean file (the FASTA name plus ".cln"): upper-case letters only,
// with "#" opening every record and one final "#". Everything downstream (suffix arrays,
// matching) reads clean files only, so each FASTA file is cleaned once and the clean file is
// reused, unchanged, by every later pair and run.
#ifndef VELMOR_ENGINE_FASTA_CLEANER_HPP
#define VELMOR_ENGINE_FASTA_CLEANER_HPP

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/fasta_source.hpp"
#include "suffix_array/make_sa.hpp"

// The letters of FASTA text upper-cased, "#" for every ">" line, everything else dropped; the
// text may come in blocks cut anywhere.
class CCleanFilter {
  public:
    // Appends the clean bytes of block[0..size-1] to clean.
    void Append(const char* block, std::size_t size, std::string& clean);

  private:
    bool m_inHeader = false;  // discarding the rest of a ">" line, up to and including its end
};

// The bytes the cleaner would write for fastaFile (plain or gzip), computed in memory without
// printing or writing anything; false when it cannot be read whole or is longer than
// longestText.
bool CleanTextOf(const std::string& fastaFile, std::string& clean,
                 std::uint64_t longestText = longest_text);

class CFastaCleaner {
  public:
    // longestText: the longest clean text accepted, the suffix arrays' limit unless a test
    // asks for less.
    explicit CFastaCleaner(std::uint64_t longestText = longest_text);

    // Makes sure fastaFile + ".cln" exists and is not older than fastaFile, writing it when it
    // does not or is. On failure prints to standard error and throws a plain character string.
    void operator()(const std::string& fastaFile);

  private:
    CFastaSource m_in;    // the FASTA file (plain or gzip) while a call runs
    std::ofstream m_out;  // the existing clean file while a call tests for it
    std::uint64_t m_longestText;
};

#endif
