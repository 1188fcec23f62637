// Where the files derived from a FASTA file live: the one place that names them, so that every
// reader, writer and check agrees on the names.
//
// Beside the input by default: NAME.cln (the clean text), NAME.cln.from (what it was made from,
// see origin_record.hpp) and NAME.cln.array (its suffix array), NAME.cln.both.array,
// NAME.cln.dna.array and NAME.cln.dna.both.array for the texts searched with --both-strands,
// --dna-only or both. With an index folder they lie there instead, under a name that tells inputs
// of the same base name apart (index_folder.hpp), and are reached through the folder opened once;
// messages show them under the folder's name as given (Shown).
#ifndef VELMOR_DERIVED_FILES_DERIVED_FILE_NAMES_HPP
#define VELMOR_DERIVED_FILES_DERIVED_FILE_NAMES_HPP

#include <memory>
#include <string>
#include <vector>

#include "derived_files/index_folder.hpp"
#include "sequences/searched_text.hpp"

class CDerivedNames {
  public:
    // Derived files beside each input.
    CDerivedNames() = default;
    // Derived files in the index folder.
    explicit CDerivedNames(std::shared_ptr<const velmor::CIndexFolder> folder);

    // The clean file of a FASTA file.
    std::string CleanFile(const std::string& fastaFile) const;
    // The record of what a clean file was made from.
    std::string OriginFile(const std::string& fastaFile) const;
    // The suffix array file of the text a form searches.
    std::string ArrayFile(const std::string& fastaFile, CompareForm form) const;
    // The name the suffix array builder is given for that text (the suffix array file's name
    // without ".array"): the clean file's name itself for the plain form.
    std::string SearchedTextName(const std::string& fastaFile, CompareForm form) const;
    // Every file that a run of any form may derive from the FASTA file, the clean file first.
    std::vector<std::string> AllFiles(const std::string& fastaFile) const;
    // A derived file's name as messages show it.
    std::string Shown(const std::string& derivedFile) const;
    // Whether derived files lie in an index folder.
    bool InIndexFolder() const { return m_folder != nullptr; }

  private:
    std::shared_ptr<const velmor::CIndexFolder> m_folder;  // none beside the inputs
};

// The suffix array file of a text file: its name followed by ".array".
std::string SuffixArrayFileName(const std::string& textFile);

#endif
