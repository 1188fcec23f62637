// Everything a run works out for one FASTA file before the pair loop reaches it: its clean file
// judged and its clean text read or cleaned, the text searched in the form compared, and, for a
// file searched as B, its suffix array file read and checked, or the suffix array sorted. Nothing
// is printed or written here; the pair loop does that, in its order (run_texts.hpp).
#ifndef VELMOR_DERIVED_FILES_PREPARED_TEXT_HPP
#define VELMOR_DERIVED_FILES_PREPARED_TEXT_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "derived_files/clean_file.hpp"
#include "derived_files/make_sa.hpp"
#include "sequences/searched_text.hpp"
#include "suffix_array/sa_index.hpp"

// Bytes held per byte of a text while it is prepared: the text, its suffix array, and the sorter's
// or the checker's working memory.
constexpr std::uint64_t kWorkingBytesPerByte = 6;

// One file of the run, and what the run needs of it.
struct TextSource {
    CleanFileNames clean;    // the FASTA file as listed, its clean file and record
    std::string arrayName;   // the searched text's name: its suffix array file without ".array"
    std::string arrayShown;  // the same as messages show it
    bool searched = false;   // it is B of some pair: its suffix array file is made sure of
};

// What the suffix array file of a searched text came to.
struct ArrayJudgement {
    enum class Step {
        none,   // not looked at (the file is never B, or its text cannot be searched)
        valid,  // the file holds the suffix array of the text
        build,  // the file is missing or unfit: the suffix array was sorted
    };
    Step step = Step::none;
    // build: the sorted array, until its file is staged (and then only when asked for); valid:
    // the file's, when asked for.
    std::vector<sa_index> entries;
    std::string sortFailure;          // build: the message of a sort that failed
    staged_suffix_array_file staged;  // build on disk: the file written ahead, to be committed
    // build: not sorted yet; the run takes the array from its joined index (CRunTexts).
    bool deferred = false;
};

struct PreparedText {
    // The files derived from the text: no more readable than its input, and its input's owner's
    // as well as the user's.
    mode_t DerivedMode() const { return DerivedModeOf(clean); }

    CleanJudgement clean;             // the clean text is clean.text until it is searched
    StagedClean cleanFile;            // the clean file written ahead, when it is (re)made
    std::uint32_t length = 0;         // of the clean text
    std::uint64_t letters = 0;        // the length the distance counts
    std::vector<unsigned char> text;  // the searched text, once the clean text was read
    std::uint64_t checksum = 0;       // XXH64 of the clean text read or cleaned
    ArrayJudgement array;
};

// How a text is prepared: the form, the limits of a clean text, the threads of the checks and
// sorts, and whether a valid suffix array file's entries are kept.
struct PrepareOptions {
    bool cleanOverride = false;
    CompareForm form;
    CleanLimits limits;
    unsigned threads = 1;
    bool keepEntries = false;
    bool deferSorts = false;  // a suffix array to build is left unsorted (ArrayJudgement::deferred)
};

PreparedText PrepareText(const TextSource& source, const PrepareOptions& options);

// The suffix array file of target judged against the searched text: read and checked (a file
// that may not be trusted is unfit; owner: of the text's input), or sorted and its file staged,
// or with deferSort neither.
ArrayJudgement JudgeArrayFile(const std::vector<unsigned char>& text,
                              const suffix_array_target& target, uid_t owner, unsigned threads,
                              bool keepEntries, bool deferSort = false);
// The suffix array of the searched text sorted in memory, with no file looked at (inMemory), or
// with deferSort left to sort.
ArrayJudgement SortedArray(const std::vector<unsigned char>& text, unsigned threads,
                           bool deferSort = false);

#endif
