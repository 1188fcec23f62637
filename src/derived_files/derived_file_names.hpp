// Where the files derived from a FASTA file live: the one place that names them, so that every
// reader, writer and check agrees on the names.
//
// Beside the input by default: NAME.cln (the clean text) and NAME.cln.array (its suffix array),
// NAME.cln.both.array, NAME.cln.dna.array and NAME.cln.dna.both.array for the texts searched with
// --both-strands, --dna-only or both. With an index folder the clean file lies there instead, under
// a name that tells inputs of the same base name apart (see index_folder.hpp); the suffix array
// files always lie beside their clean file.
#ifndef VELMOR_DERIVED_FILES_DERIVED_FILE_NAMES_HPP
#define VELMOR_DERIVED_FILES_DERIVED_FILE_NAMES_HPP

#include <string>
#include <vector>

#include "sequences/searched_text.hpp"

class CDerivedNames {
  public:
    // indexFolder: the folder of every derived file, or empty for beside each input.
    explicit CDerivedNames(std::string indexFolder = std::string());

    // The clean file of a FASTA file.
    std::string CleanFile(const std::string& fastaFile) const;
    // The suffix array file of the text a form searches.
    std::string ArrayFile(const std::string& fastaFile, CompareForm form) const;
    // The name the suffix array builder is given for that text (the suffix array file's name
    // without ".array"): the clean file's name itself for the plain form.
    std::string SearchedTextName(const std::string& fastaFile, CompareForm form) const;
    // Every file that a run of any form may derive from the FASTA file.
    std::vector<std::string> AllFiles(const std::string& fastaFile) const;

  private:
    std::string m_indexFolder;
};

// The suffix array file of a text file: its name followed by ".array".
std::string SuffixArrayFileName(const std::string& textFile);

#endif
