/*
 * Takes one input from its names to a searched text and, for a text searched as B, its suffix
 * array. PrepareText judges the clean file, stages it unless overridden, measures the text and
 * changes it to the searched form; JudgeArrayFile then accepts the array file on disk or falls
 * back to SortedArray and stages the result. A clean text that cannot be used or a sort that fails
 * is noted in the returned structs, for the caller to report.
 */
#include "derived_files/prepared_text.hpp"

#include <xxhash.h>

#include "derived_files/derived_file_names.hpp"
#include "derived_files/suffix_array_file.hpp"
#include "sequences/strand_transform.hpp"
#include "suffix_array/sort_suffixes.hpp"

PreparedText PrepareText(const TextSource& source, const PrepareOptions& options) {
    const CompareForm form = options.form;
    PreparedText prepared;
    prepared.clean = JudgeCleanFile(source.clean, options.cleanOverride, options.limits);
    const CleanJudgement& clean = prepared.clean;
    const bool hasText =
        (clean.step == CleanJudgement::Step::kept && clean.read == CleanJudgement::Read::whole) ||
        (clean.step == CleanJudgement::Step::clean && clean.problem == nullptr && !clean.tooLong);
    // This has to come before the move below, which takes the text out of prepared.clean.
    if (!options.cleanOverride) prepared.cleanFile = StageCleanFile(prepared.clean, source.clean);
    if (!hasText) return prepared;
    prepared.text = std::move(prepared.clean.text);
    // Length, checksum and letters describe the clean text, so they are taken before MakeDnaOnly
    // or MakeSearchedText changes it. With both strands, a clean text of 5 bytes keeps length 5
    // while its searched text has 11.
    prepared.length = static_cast<std::uint32_t>(prepared.text.size());
    prepared.checksum = XXH64(prepared.text.data(), prepared.text.size(), 0);
    prepared.letters =
        form.dnaOnly ? CountDnaLetters(prepared.text.data(), prepared.length) : prepared.length;
    // A text too long for its both strands is refused when it is first searched as B.
    if (SearchedLength(prepared.length, form) > longest_text) {
        if (form.dnaOnly) MakeDnaOnly(prepared.text.data(), prepared.length);
        return prepared;
    }
    MakeSearchedText(prepared.text, form);
    if (!source.searched) return prepared;

    if (source.clean.inMemory) {
        prepared.array = SortedArray(prepared.text, options.threads, options.deferSorts);
        return prepared;
    }
    const suffix_array_target target{source.arrayName, source.arrayShown, prepared.DerivedMode()};
    prepared.array = JudgeArrayFile(prepared.text, target, InputOwnerOf(prepared.clean),
                                    options.threads, options.keepEntries, options.deferSorts);
    return prepared;
}

ArrayJudgement JudgeArrayFile(const std::vector<unsigned char>& text,
                              const suffix_array_target& target, uid_t owner, unsigned threads,
                              bool keepEntries, bool deferSort) {
    ArrayJudgement array;
    const auto m = static_cast<std::uint32_t>(text.size());
    array.entries.resize(m);
    // Reading well is not enough: a file of the right length may hold the array of another text,
    // so the entries are also checked against this one.
    if (ReadSuffixArrayFile(SuffixArrayFileName(target.name), m, array.entries.data(), owner) ==
            ArrayFileRead::read &&
        IsSuffixArrayOf(text.data(), m, array.entries.data(), threads)) {
        array.step = ArrayJudgement::Step::valid;
        if (!keepEntries) std::vector<sa_index>().swap(array.entries);
        return array;
    }
    // Freed first because the assignment below builds the new array before it drops the old one,
    // and both would be held at once.
    std::vector<sa_index>().swap(array.entries);
    array = SortedArray(text, threads, deferSort);
    // With no sorted entries there is nothing to stage; a sort's message stays in sortFailure for
    // whoever stores the array.
    if (array.deferred || !array.sortFailure.empty()) return array;
    // Written and synced here, on the worker, where the loop would do it one file at a time.
    array.staged = StageSortedArray(m, target, array.entries.data());
    if (!keepEntries) std::vector<sa_index>().swap(array.entries);
    return array;
}

ArrayJudgement SortedArray(const std::vector<unsigned char>& text, unsigned threads,
                           bool deferSort) {
    ArrayJudgement array;
    array.step = ArrayJudgement::Step::build;
    array.deferred = deferSort;
    if (deferSort) return array;
    array.entries.resize(text.size());
    array.sortFailure = sort_suffixes(text, array.entries.data(), threads);
    return array;
}
