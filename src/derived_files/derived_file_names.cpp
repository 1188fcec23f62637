#include "derived_files/derived_file_names.hpp"

#include "derived_files/index_folder.hpp"

CDerivedNames::CDerivedNames(std::string indexFolder) : m_indexFolder(std::move(indexFolder)) {}

std::string CDerivedNames::CleanFile(const std::string& fastaFile) const {
    return (m_indexFolder.empty() ? fastaFile : velmor::IndexStem(m_indexFolder, fastaFile)) +
           ".cln";
}

std::string CDerivedNames::SearchedTextName(const std::string& fastaFile, CompareForm form) const {
    std::string name = CleanFile(fastaFile);
    if (form.dnaOnly) name += ".dna";
    if (form.bothStrands) name += ".both";
    return name;
}

std::string CDerivedNames::ArrayFile(const std::string& fastaFile, CompareForm form) const {
    return SuffixArrayFileName(SearchedTextName(fastaFile, form));
}

std::vector<std::string> CDerivedNames::AllFiles(const std::string& fastaFile) const {
    std::vector<std::string> files{CleanFile(fastaFile)};
    for (const bool dnaOnly : {false, true}) {
        for (const bool bothStrands : {false, true}) {
            CompareForm form;
            form.dnaOnly = dnaOnly;
            form.bothStrands = bothStrands;
            files.push_back(ArrayFile(fastaFile, form));
        }
    }
    return files;
}

std::string SuffixArrayFileName(const std::string& textFile) { return textFile + ".array"; }
