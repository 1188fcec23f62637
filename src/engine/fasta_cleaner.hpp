// Turns a FASTA file into its clean file (the FASTA name plus ".cln"): upper-case letters only,
// with "#" opening every record and one final "#". Everything downstream (suffix arrays,
// matching) reads clean files only, so each FASTA file is cleaned once and the clean file is
// reused, unchanged, by every later pair and run, until the FASTA file is modified after it.
#ifndef VELMOR_ENGINE_FASTA_CLEANER_HPP
#define VELMOR_ENGINE_FASTA_CLEANER_HPP

#include <fstream>
#include <string>

#include "engine/fasta_source.hpp"

class CFastaCleaner {
  public:
    // Makes sure fastaFile + ".cln" exists and is not older than fastaFile, writing it when it
    // does not or is. On failure prints to standard error and throws a plain character string.
    void operator()(const std::string& fastaFile);

  private:
    // Letters of the FASTA input, upper-cased, with "#" at record boundaries, into m_out.
    void CleanStream();

    CFastaSource m_in;    // the FASTA file (plain or gzip) while a call runs
    std::ofstream m_out;  // the clean file (under its temporary name) while a call runs
};

#endif
