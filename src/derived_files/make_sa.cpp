#include "derived_files/make_sa.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "derived_files/derived_file_names.hpp"
#include "derived_files/suffix_array_file.hpp"
#include "failures/run_failure.hpp"
#include "suffix_array/sort_suffixes.hpp"

namespace {

// The failure message of a construction ends the progress text before it.
[[noreturn]] void FailConstruction(const std::string& message) {
    throw velmor::SuffixArrayFailure(message + "\n", true);
}

void RefuseIfTooLong(std::uint32_t n) {
    if (n > longest_text) {
        FailConstruction("make_sa: a text of " + std::to_string(n) +
                         " bytes is too long for a suffix array; the limit is " +
                         std::to_string(longest_text) + " bytes");
    }
}

// Puts the staged file in place as the target's file; a file that could not be created or
// written ends the run with its message, the file it would have replaced left as it was.
velmor::FileStamp CommitFile(staged_suffix_array_file& staged, const suffix_array_target& target) {
    const std::string fileName = SuffixArrayFileName(target.shown);
    const suffix_array_file_result result = commit_suffix_array_file(staged);
    switch (result.outcome) {
        case suffix_array_file_outcome::written:
            break;
        case suffix_array_file_outcome::cannot_open:
            throw velmor::SuffixArrayFailure(
                "ERROR: Unable to open text file " + velmor::Printable(fileName) + "\n", false);
        case suffix_array_file_outcome::cannot_write:
            throw velmor::SuffixArrayFailure("ERROR: Unable to write suffix array file " +
                                                 velmor::Printable(fileName) + ": " +
                                                 std::strerror(result.error) + "\n",
                                             false);
    }
    return result.written;
}

// The end of every build: the file written, with its messages.
velmor::FileStamp CommitSorted(staged_suffix_array_file& staged, const suffix_array_target& target,
                               const velmor::Console& console) {
    std::ostream& log = console.Log();
    log << "Writing to file..." << std::flush;
    const velmor::FileStamp written = CommitFile(staged, target);
    log << "Done." << std::endl;
    return written;
}

}  // namespace

int make_sa(std::uint32_t n, const unsigned char* text, const char* name,
            const velmor::Console& console, unsigned threads) {
    if (n > longest_text) console.Log() << "Constructing suffix array..." << std::flush;
    RefuseIfTooLong(n);
    std::vector<sa_index> sa(n, 0);
    make_sa(n, text, name, sa.data(), console, threads);
    return 0;
}

velmor::FileStamp make_sa(std::uint32_t n, const unsigned char* text, const char* name,
                          sa_index* sa, const velmor::Console& console, unsigned threads,
                          velmor::WorkCounter* progress) {
    std::ostream& log = console.Log();
    if (n > longest_text) log << "Constructing suffix array..." << std::flush;
    RefuseIfTooLong(n);
    std::fill(sa, sa + n, 0);
    // The text is copied so that the caller's buffer is never touched. The copy exists before
    // any progress text, so a failure to allocate it propagates without output.
    std::string failure;
    {
        const std::vector<unsigned char> copy(text, text + n);
        log << "Constructing suffix array..." << std::flush;
        failure = sort_suffixes(copy, sa, threads, progress);
    }
    if (!failure.empty()) FailConstruction(failure);
    staged_suffix_array_file staged = StageSortedArray(n, {name, name}, sa);
    return CommitSorted(staged, {name, name}, console);
}

staged_suffix_array_file StageSortedArray(std::uint32_t n, const suffix_array_target& target,
                                          const sa_index* sa) {
    return stage_suffix_array_file(sa, n, SuffixArrayFileName(target.name), target.mode);
}

velmor::FileStamp store_sorted_sa(std::uint32_t n, staged_suffix_array_file& staged,
                                  const suffix_array_target& target, const std::string& sortFailure,
                                  const velmor::Console& console) {
    RefuseIfTooLong(n);
    console.Log() << "Constructing suffix array..." << std::flush;
    if (!sortFailure.empty()) FailConstruction(sortFailure);
    return CommitSorted(staged, target, console);
}

int make_sa(std::uint32_t n, const unsigned char* text, std::uint32_t* out, unsigned threads) {
    RefuseIfTooLong(n);
    std::vector<sa_index> sa(n, 0);
    const std::string failure =
        sort_suffixes(std::vector<unsigned char>(text, text + n), sa.data(), threads);
    if (!failure.empty()) FailConstruction(failure);
    std::transform(sa.begin(), sa.end(), out,
                   [](sa_index entry) { return static_cast<std::uint32_t>(entry); });
    return 0;
}
