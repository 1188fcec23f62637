#include "derived_files/derived_file_names.hpp"

namespace velmor {

std::string CleanFileName(const std::string& fastaFile) { return fastaFile + ".cln"; }

std::string SuffixArrayFileName(const std::string& textFile) { return textFile + ".array"; }

}  // namespace velmor
