#include "derived_files/prepared_text.hpp"

#include "derived_files/suffix_array_file.hpp"
#include "sequences/strand_transform.hpp"
#include "suffix_array/sort_suffixes.hpp"

PreparedText PrepareText(const TextSource& source, bool cleanOverride, CompareForm form,
                         unsigned threads, bool keepEntries) {
    PreparedText prepared;
    prepared.clean = JudgeCleanFile(source.fastaFile, source.cleanFile, cleanOverride);
    const CleanJudgement& clean = prepared.clean;
    const bool hasText =
        (clean.step == CleanJudgement::Step::kept && clean.read == CleanJudgement::Read::whole) ||
        (clean.step == CleanJudgement::Step::clean && clean.problem == nullptr && !clean.tooLong);
    if (!hasText) return prepared;
    prepared.text = std::move(prepared.clean.text);
    prepared.length = static_cast<std::uint32_t>(prepared.text.size());
    prepared.letters =
        form.dnaOnly ? CountDnaLetters(prepared.text.data(), prepared.length) : prepared.length;
    if (form.dnaOnly && clean.step == CleanJudgement::Step::clean)
        prepared.cleanToWrite = prepared.text;
    // A text too long for its both strands is refused when it is first searched as B.
    if (SearchedLength(prepared.length, form) > longest_text) {
        if (form.dnaOnly) MakeDnaOnly(prepared.text.data(), prepared.length);
        return prepared;
    }
    MakeSearchedText(prepared.text, form);
    if (!source.searched) return prepared;

    prepared.array = JudgeArrayFile(prepared.text, source.arrayFile, threads, keepEntries);
    return prepared;
}

ArrayJudgement JudgeArrayFile(const std::vector<unsigned char>& text, const std::string& arrayFile,
                              unsigned threads, bool keepEntries) {
    ArrayJudgement array;
    const auto m = static_cast<std::uint32_t>(text.size());
    array.entries.resize(m);
    if (ReadSuffixArrayFile(arrayFile, m, array.entries.data()) == ArrayFileRead::read &&
        IsSuffixArrayOf(text.data(), m, array.entries.data(), threads)) {
        array.step = ArrayJudgement::Step::valid;
        if (!keepEntries) std::vector<sa_index>().swap(array.entries);
        return array;
    }
    array.step = ArrayJudgement::Step::build;
    array.sortFailure = sort_suffixes(text, array.entries.data(), threads);
    return array;
}
