// The suffix array builder for the rest of Velmor: builds and verifies the suffix array of a text
// held in memory, and stores it as a suffix array file or hands it back, with the builder's
// progress text on the log ("Constructing suffix array...Writing to file...Done.").
//
// The suffix array file is the name passed plus ".array": n little-endian 32-bit signed entries,
// entry k the start of the k-th smallest suffix, no header and no trailer. It goes through the
// writer of every derived file (a temporary renamed into place once complete), so a reader never
// finds a short or half-written file, and two processes building the same file at once each
// rename a complete copy. Failures throw SuffixArrayFailure (status 1) with their message.
#ifndef VELMOR_DERIVED_FILES_MAKE_SA_HPP
#define VELMOR_DERIVED_FILES_MAKE_SA_HPP

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "atomic_file/file_stamp.hpp"
#include "console/console.hpp"
#include "derived_files/suffix_array_file.hpp"
#include "parallel/thread_cap.hpp"
#include "parallel/work_counter.hpp"
#include "suffix_array/sa_index.hpp"

// Builds the suffix array of text[0..n-1] on `threads` threads and writes it to name + ".array".
// Returns 0.
int make_sa(std::uint32_t n, const unsigned char* text, const char* name,
            const velmor::Console& console = velmor::Console(),
            unsigned threads = velmor::AllowedCpuCount());

// The same, with the suffix array left in sa[0..n-1] (supplied by the caller) as well; returns
// the stamp of the file written, so that a reader can tell it from one put there later. progress,
// when given, follows the sorting.
velmor::FileStamp make_sa(std::uint32_t n, const unsigned char* text, const char* name,
                          sa_index* sa, const velmor::Console& console, unsigned threads,
                          velmor::WorkCounter* progress = nullptr);

// Where a suffix array file goes: name + ".array", shown in messages as shown + ".array", with
// mode (-1: 0666 less the umask).
struct suffix_array_target {
    std::string name;
    std::string shown;
    mode_t mode = static_cast<mode_t>(-1);
};

// The file of a suffix array sorted earlier (on other threads, ahead of the loop that stores it),
// written and synced under its temporary name, where it waits for store_sorted_sa.
staged_suffix_array_file StageSortedArray(std::uint32_t n, const suffix_array_target& target,
                                          const sa_index* sa);
// What make_sa prints and writes for such a suffix array, its staged file renamed into place:
// sortFailure, when not empty, is the message of a sort that failed (nothing was staged).
velmor::FileStamp store_sorted_sa(std::uint32_t n, staged_suffix_array_file& staged,
                                  const suffix_array_target& target, const std::string& sortFailure,
                                  const velmor::Console& console);

// Builds the suffix array of text[0..n-1] into out[0..n-1], printing nothing. Returns 0.
int make_sa(std::uint32_t n, const unsigned char* text, std::uint32_t* out,
            unsigned threads = velmor::AllowedCpuCount());

#endif
