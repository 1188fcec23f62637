// Where the files derived from a FASTA file live: the one place that names them, so that every
// reader, writer and check agrees on the names.
#ifndef VELMOR_DERIVED_FILES_DERIVED_FILE_NAMES_HPP
#define VELMOR_DERIVED_FILES_DERIVED_FILE_NAMES_HPP

#include <string>

namespace velmor {

// The clean file of a FASTA file: its name followed by ".cln".
std::string CleanFileName(const std::string& fastaFile);

// The suffix array file of a clean file (or of any text file): its name followed by ".array".
std::string SuffixArrayFileName(const std::string& textFile);

}  // namespace velmor

#endif
