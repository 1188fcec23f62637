// The loading steps shared by the pair loader and the run-level replay of its pair loop.
#include "engine/derived_files.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "console/console.hpp"
#include "derived_files/derived_file_names.hpp"
#include "engine/array_file_checks.hpp"
#include "engine/opened_file.hpp"
#include "suffix_array/make_sa.hpp"
#include "threads/thread_cap.hpp"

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

    VerifiedArray found{textStamp, {}};
    std::unique_ptr<CArraysAhead::Result> ahead = m_ahead ? m_ahead->Take(textName) : nullptr;
    // Worked out ahead for these very bytes, and the file is as it was judged then: the same
    // outcome as below, without reading or sorting again.
    if (ahead && !(ahead->valid && read) && ahead->text.size() == length &&
        std::equal(text, text + length,
                   reinterpret_cast<const unsigned char*>(ahead->text.data())) &&
        StampOfName(arrayName) == ahead->file) {
        found.array =
            ahead->valid ? ahead->file : store_sorted_sa(length, textName.c_str(), ahead->sa.get());
        m_checked[arrayName] = found;
        return std::move(ahead->sa);
    }
    ahead.reset();

    std::unique_ptr<std::int32_t[]> suffixArray(new std::int32_t[length]);
    bool usable = ReadSuffixArrayFile(arrayName, length, suffixArray.get(), found.array) ==
                  ArrayFileRead::read;
    if (usable && !(trusted && m_checked.at(arrayName) == found))
        usable = IsSuffixArrayOf(text, length, suffixArray.get());
    if (!usable) found.array = make_sa(length, text, textName.c_str(), suffixArray.get());
    m_checked[arrayName] = found;
    return suffixArray;
}

void CSuffixArrayFiles::WorkAhead(std::vector<CArraysAhead::Source> sources, bool cleanOverride,
                                  CompareForm form, std::uint64_t bytes) {
    // On one CPU nothing runs beside the loop: it does its own work, as it always did.
    if (velmor::ThreadCap() <= 1) return;
    m_ahead = std::make_unique<CArraysAhead>(std::move(sources), cleanOverride, form, bytes);
}

void CSuffixArrayFiles::EndAhead() { m_ahead.reset(); }
