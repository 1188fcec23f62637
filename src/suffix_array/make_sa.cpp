// Builds the suffix array of a text and stores it as a suffix array file or hands it back.
//
// The file goes through the writer of every derived file (a temporary renamed into place once
// complete), so a reader never finds a short or half-written file (a full disk, a killed run),
// and two processes building the same file at once each rename a complete copy.
#include "suffix_array/make_sa.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "derived_files/derived_file_names.hpp"
#include "suffix_array/construct_suffix_array.hpp"
#include "suffix_array/progress_line.hpp"
#include "suffix_array/suffix_array_file.hpp"

namespace {

// message starts with a line end when it must end the progress text before it; a quiet run
// printed none.
[[noreturn]] void fail(const std::string& message) {
    const bool endsLog = !message.empty() && message[0] == '\n';
    velmor::console::Failure() << (endsLog && velmor::console::Quiet() ? message.substr(1)
                                                                       : message)
                               << std::endl;
    std::exit(1);
}

void refuse_if_too_long(std::uint32_t n) {
    if (n > longest_text) {
        fail("\nmake_sa: a text of " + std::to_string(n) +
             " bytes is too long for a suffix array; the limit is " + std::to_string(longest_text) +
             " bytes");
    }
}

// Sorts the suffixes of text into sa; returns the message of a failed construction, or an empty
// text. The caller reports it once any progress line of the sort is gone from the terminal.
std::string sort_suffixes(const std::vector<unsigned char>& text, std::int32_t* sa_begin,
                          std::int32_t* sa_end, velmor::ProgressLine* progress = nullptr) {
    try {
        construct_suffix_array(text.begin(), text.end(), sa_begin, sa_end, progress);
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

// Sorts like sort_suffixes; a failure prints its message on a line of its own and ends the
// process.
void build(const std::vector<unsigned char>& text, std::vector<std::int32_t>& sa) {
    const std::string failure = sort_suffixes(text, sa.data(), sa.data() + sa.size());
    if (!failure.empty()) fail("\n" + failure);
}

// Stores sa as file_name; a file that cannot be created or written ends the process with its
// message, the file it would have replaced left as it was.
velmor::FileStamp write_file(const std::int32_t* sa, std::uint32_t n,
                             const std::string& file_name) {
    const suffix_array_file_result result = write_suffix_array_file(sa, n, file_name);
    switch (result.outcome) {
        case suffix_array_file_outcome::written:
            break;
        case suffix_array_file_outcome::cannot_open:
            fail("ERROR: Unable to open text file " + file_name);
        case suffix_array_file_outcome::cannot_write:
            fail("ERROR: Unable to write suffix array file " + file_name + ": " +
                 std::strerror(result.error));
    }
    return result.written;
}

}  // namespace

int make_sa(std::uint32_t n, const unsigned char* text, const char* name) {
    std::ostream& log = velmor::console::Log();
    if (n > longest_text) log << "Constructing suffix array..." << std::flush;
    refuse_if_too_long(n);
    std::vector<std::int32_t> sa(n, 0);
    make_sa(n, text, name, sa.data());
    return 0;
}

velmor::FileStamp make_sa(std::uint32_t n, const unsigned char* text, const char* name,
                          std::int32_t* sa) {
    std::ostream& log = velmor::console::Log();
    if (n > longest_text) log << "Constructing suffix array..." << std::flush;
    refuse_if_too_long(n);
    std::fill(sa, sa + n, 0);
    // The text is copied so that the caller's buffer is never touched. The copy exists before
    // any progress text, so a failure to allocate it propagates without output.
    std::string failure;
    {
        const std::vector<unsigned char> copy(text, text + n);
        log << "Constructing suffix array..." << std::flush;
        velmor::ProgressLine progress("Sorting suffixes", n);
        failure = sort_suffixes(copy, sa, sa + n, progress.Shown() ? &progress : nullptr);
    }
    if (!failure.empty()) fail("\n" + failure);
    const std::string file_name = velmor::SuffixArrayFileName(name);
    log << "Writing to file..." << std::flush;
    const velmor::FileStamp written = write_file(sa, n, file_name);
    log << "Done." << std::endl;
    return written;
}

int make_sa(std::uint32_t n, const unsigned char* text, std::uint32_t* out) {
    refuse_if_too_long(n);
    std::vector<std::int32_t> sa(n, 0);
    build(std::vector<unsigned char>(text, text + n), sa);
    std::transform(sa.begin(), sa.end(), out,
                   [](std::int32_t entry) { return static_cast<std::uint32_t>(entry); });
    return 0;
}
