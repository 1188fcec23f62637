/*
 * Builds each derived name by adding suffixes to the clean file's name, so a change in CleanFile
 * carries through to the origin record and the suffix arrays. Without a folder the stem is the
 * input's path as given; with one it is a hashed name under the folder's access path, which Shown
 * turns back into the folder's given name.
 */
#include "derived_files/derived_file_names.hpp"

CDerivedNames::CDerivedNames(std::shared_ptr<const velmor::CIndexFolder> folder)
    : m_folder(std::move(folder)) {}

std::string CDerivedNames::CleanFile(const std::string& fastaFile) const {
    return (m_folder ? velmor::IndexStem(m_folder->Access(), fastaFile) : fastaFile) + ".cln";
}

std::string CDerivedNames::OriginFile(const std::string& fastaFile) const {
    return CleanFile(fastaFile) + ".from";
}

std::string CDerivedNames::SearchedTextName(const std::string& fastaFile, CompareForm form) const {
    // The order of the suffixes is part of the name: both flags give ".cln.dna.both".
    std::string name = CleanFile(fastaFile);
    if (form.dnaOnly) name += ".dna";
    if (form.bothStrands) name += ".both";
    return name;
}

std::string CDerivedNames::ArrayFile(const std::string& fastaFile, CompareForm form) const {
    return SuffixArrayFileName(SearchedTextName(fastaFile, form));
}

std::vector<std::string> CDerivedNames::AllFiles(const std::string& fastaFile) const {
    std::vector<std::string> files{CleanFile(fastaFile), OriginFile(fastaFile)};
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

std::string CDerivedNames::Shown(const std::string& derivedFile) const {
    if (!m_folder) return derivedFile;
    auto withSlash = [](const std::string& folder) {
        return folder.empty() || folder.back() == '/' ? folder : folder + "/";
    };
    const std::string access = withSlash(m_folder->Access());
    // The closing slash keeps a folder "/a/3" from matching a file under "/a/31"; names outside
    // the folder come back unchanged.
    if (derivedFile.compare(0, access.size(), access) != 0) return derivedFile;
    return withSlash(m_folder->Given()) + derivedFile.substr(access.size());
}

std::string SuffixArrayFileName(const std::string& textFile) { return textFile + ".array"; }
