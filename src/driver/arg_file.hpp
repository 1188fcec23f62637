// The list of sequence files: the argument file's names, then the FASTA names given as words; and
// the argument file's token rule, apart from opening the file, so it can be exercised alone.
#ifndef VELMOR_DRIVER_ARG_FILE_HPP
#define VELMOR_DRIVER_ARG_FILE_HPP

#include <climits>
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"

// Longest token taken as a name: one character short of the system's path limit, which counts
// the terminating NUL.
constexpr std::size_t kLongestName = PATH_MAX - 1;

// Appends to names every white-space-separated token of in that does not start with "#", each
// with prefix put directly in front, in file order. False, with names partly filled, at a token
// longer than kLongestName: no file has such a name, and such a token may never end.
bool ReadSequenceNames(std::istream& in, const std::string& prefix,
                       std::vector<std::string>& names);

// The run's list: the argument file's names, each taken relative to the --path prefix, then the
// FASTA names given as words (not a merge's, whose words are tile files). An argument file that
// cannot be opened or read whole throws SystemFailure with the reader's message.
std::vector<std::string> ReadArgFile(const gengetopt_args_info& options);

#endif
