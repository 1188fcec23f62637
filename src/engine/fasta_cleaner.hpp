// Turns a FASTA file into its clean file (the FASTA name plus ".cln"): upper-case letters only,
// with "#" opening every record and one final "#". Everything downstream (suffix arrays,
// matching) reads clean files only, so each FASTA file is cleaned once and the clean file is
// reused, unchanged, by every later pair and run.
#ifndef VELMOR_ENGINE_FASTA_CLEANER_HPP
#define VELMOR_ENGINE_FASTA_CLEANER_HPP

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/fasta_source.hpp"
#include "suffix_array/make_sa.hpp"

namespace velmor {
class AtomicFile;
}

class CFastaCleaner {
  public:
    // longestText: the longest clean text accepted, the suffix arrays' limit unless a test
    // asks for less.
    explicit CFastaCleaner(std::uint64_t longestText = longest_text);

    // Makes sure fastaFile + ".cln" exists and is not older than fastaFile, writing it when it
    // does not or is. On failure prints to standard error and throws a plain character string.
    void operator()(const std::string& fastaFile);

  private:
    enum class Outcome { written, writeFailed, tooLong };
    // Letters of the FASTA input, upper-cased, with "#" at record boundaries, into out; stops
    // at the first failed write, or once the clean text would exceed m_longestText.
    Outcome CleanStream(velmor::AtomicFile& out);

    CFastaSource m_in;    // the FASTA file (plain or gzip) while a call runs
    std::ofstream m_out;  // the existing clean file while a call tests for it
    std::uint64_t m_longestText;
};

#endif
