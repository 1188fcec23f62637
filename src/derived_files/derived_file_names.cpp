#include "derived_files/derived_file_names.hpp"

#include "index_dir/index_dir.hpp"

namespace velmor {

// With an index folder the clean file lies there, under a name that tells inputs of the same
// base name apart; the suffix array file always lies beside its clean file.
std::string CleanFileName(const std::string& fastaFile) {
    const std::string& folder = IndexFolder();
    return (folder.empty() ? fastaFile : IndexStem(folder, fastaFile)) + ".cln";
}

std::string SuffixArrayFileName(const std::string& textFile) { return textFile + ".array"; }

}  // namespace velmor
