// The loading steps shared by the pair loader and the run-level replay of its pair loop.
#include "engine/derived_files.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <exception>
#include <iostream>

#include "console/console.hpp"
#include "derived_files/derived_file_names.hpp"
#include "engine/opened_file.hpp"
#include "suffix_array/checker.hpp"
#include "suffix_array/make_sa.hpp"
#include "suffix_array/suffix_array_file.hpp"

namespace {

[[noreturn]] void Fail(const std::string& message, const char* payload) {
    std::cout << "CPWDistanceCalculator: " << message << std::endl;
    throw payload;
}

// Longest clean text whose both strands, with the "#" between them, fit a suffix array.
constexpr std::uint64_t kLongestBothStrands = (longest_text - 1) / 2;

// With --dna-only a sequence without any of the letters compared has no distance to anything.
[[noreturn]] void BailOutWithoutDnaLetters(const std::string& sequenceFile) {
    velmor::console::Failure() << "CPWDistanceCalculator: " << sequenceFile
                               << " holds no A, C, G, T or U to compare with --dna-only. Bailing "
                                  "out..."
                               << std::endl;
    std::exit(1);
}

// Reads the suffix array file of a text of m bytes into sa, from one open file; false when it
// is not a regular file of exactly 4 x m bytes, cannot be read whole or changed while it was
// read. stamp receives the state of the file the entries came from.
bool ReadSuffixArrayFile(const std::string& name, std::uint32_t m, std::int32_t* sa,
                         velmor::FileStamp& stamp) {
    COpenedFile file(name);
    if (!file.IsRegularFile() || file.Size() != suffix_array_record_size * m) return false;
    stamp = file.Stamp();
    return read_suffix_array_records(file.Descriptor(), sa, m) && file.Refresh() &&
           file.Stamp().SameContentAs(stamp);
}

// Whether sa[0..m-1] is the suffix array of text[0..m-1]. A file of the right size can still
// hold something else (damaged on disk, or built for an older clean file of the same length);
// matching over it would read outside B or measure wrong lengths.
bool IsSuffixArrayOf(const unsigned char* text, std::uint32_t m, const std::int32_t* sa) {
    try {
        check_suffix_array(text, text + m, sa, sa + m);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The state of the named file now; all zero when there is none.
velmor::FileStamp StampOfName(const std::string& name) {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) return {};
    return velmor::StampOf(status);
}

}  // namespace

std::unique_ptr<unsigned char[]> ReadCleanFile(const std::string& name, std::uint32_t& length,
                                               velmor::FileStamp* stamp) {
    COpenedFile file(name);
    if (!file.IsRegularFile())
        Fail("Problem opening clean file " + name, " problem opening clean file");
    if (file.Size() > longest_text) {
        Fail("Clean file " + name + " is too large (" + std::to_string(file.Size()) +
                 " bytes); texts must be smaller than 2147483647 bytes.",
             " clean file too large");
    }
    std::unique_ptr<unsigned char[]> text(new unsigned char[file.Size()]);
    if (!file.ReadAll(text.get())) {
        Fail("Problem reading clean file " + name, " problem reading clean file");
    }
    length = static_cast<std::uint32_t>(file.Size());
    if (stamp != nullptr) *stamp = file.Stamp();
    return text;
}

void CheckPairForm(CompareForm form, const std::string& seqA, std::uint64_t lettersA,
                   const std::string& seqB, std::uint64_t lettersB, const std::string& cleanB,
                   std::uint32_t lengthB) {
    if (form.dnaOnly && lettersA == 0) BailOutWithoutDnaLetters(seqA);
    if (form.dnaOnly && lettersB == 0) BailOutWithoutDnaLetters(seqB);
    if (SearchedLength(lengthB, form) > longest_text) {
        Fail("Clean file " + cleanB + " is too large to search both strands of (" +
                 std::to_string(lengthB) + " bytes); such texts must be smaller than " +
                 std::to_string(kLongestBothStrands + 1) + " bytes.",
             " clean file too large");
    }
}

bool CSuffixArrayFiles::IsVerified(const std::string& textName,
                                   const velmor::FileStamp& textStamp) const {
    const std::string arrayName = velmor::SuffixArrayFileName(textName);
    const auto checked = m_checked.find(arrayName);
    return checked != m_checked.end() && checked->second.text == textStamp &&
           checked->second.array == StampOfName(arrayName);
}

std::unique_ptr<std::int32_t[]> CSuffixArrayFiles::Ensure(const std::string& textName,
                                                          const unsigned char* text,
                                                          std::uint32_t length,
                                                          const velmor::FileStamp& textStamp,
                                                          bool read) {
    const std::string arrayName = velmor::SuffixArrayFileName(textName);
    // A file of the wrong size is left over from an interrupted write or an older clean file,
    // and one of the right size may not hold the suffix array either; such files are rebuilt
    // rather than read past their end or trusted. Each file is checked once per run: one built
    // here was checked before it was written, and one that is still the file checked earlier,
    // beside the very clean file it was checked against, needs no second look.
    const bool trusted = IsVerified(textName, textStamp);
    if (trusted && !read) return nullptr;

    std::unique_ptr<std::int32_t[]> suffixArray(new std::int32_t[length]);
    VerifiedArray found{textStamp, {}};
    bool usable = ReadSuffixArrayFile(arrayName, length, suffixArray.get(), found.array);
    if (usable && !(trusted && m_checked.at(arrayName) == found))
        usable = IsSuffixArrayOf(text, length, suffixArray.get());
    if (!usable) found.array = make_sa(length, text, textName.c_str(), suffixArray.get());
    m_checked[arrayName] = found;
    return suffixArray;
}
