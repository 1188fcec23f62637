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
#include "sequences/searched_text.hpp"
#include "suffix_array/sa_index.hpp"

// One file of the run, and what the run needs of it.
struct TextSource {
    std::string fastaFile;  // as listed
    std::string cleanFile;  // its clean file
    std::string arrayFile;  // the suffix array file of its searched text
    bool searched = false;  // it is B of some pair: its suffix array file is made sure of
};

// What the suffix array file of a searched text came to.
struct ArrayJudgement {
    enum class Step {
        none,   // not looked at (the file is never B, or its text cannot be searched)
        valid,  // the file holds the suffix array of the text
        build,  // the file is missing or unfit: the suffix array was sorted
    };
    Step step = Step::none;
    std::vector<sa_index> entries;  // build: the sorted array; valid: the file's, when asked for
    std::string sortFailure;        // build: the message of a sort that failed
};

struct PreparedText {
    // The clean text to write when the clean file is (re)made: the start of text, or cleanToWrite.
    const unsigned char* CleanBytes() const {
        return cleanToWrite.empty() ? text.data() : cleanToWrite.data();
    }

    CleanJudgement clean;             // the clean text is clean.text until it is searched
    std::uint32_t length = 0;         // of the clean text
    std::uint64_t letters = 0;        // the length the distance counts
    std::vector<unsigned char> text;  // the searched text, once the clean text was read
    // The clean text to write, when the searched text no longer begins with it (--dna-only).
    std::vector<unsigned char> cleanToWrite;
    ArrayJudgement array;
};

// Prepares source on `threads` threads. keepEntries: a valid file's entries are kept too.
PreparedText PrepareText(const TextSource& source, bool cleanOverride, CompareForm form,
                         unsigned threads, bool keepEntries);

// The suffix array file arrayFile judged against the searched text: read and checked, or sorted.
ArrayJudgement JudgeArrayFile(const std::vector<unsigned char>& text, const std::string& arrayFile,
                              unsigned threads, bool keepEntries);

#endif
