// What velmor dist checks before any work, with its own messages: the lists read, every input
// inspected (input_checks), the labels unique, and every output's folder there and writable.
#ifndef VELMOR_DIST_DIST_CHECKS_HPP
#define VELMOR_DIST_DIST_CHECKS_HPP

#include <string>
#include <vector>

// The FASTA files named in the lists (-a), in order; "-" is standard input. Throws DistUsage
// for a list that is missing or holds FASTA itself, DistSystem when one cannot be read.
std::vector<std::string> ReadDistLists(const std::vector<std::string>& lists);

// Inspects every file (shown[k] is how messages name files[k]); every refusal is printed, one
// line each, and the run ends with a failure (status 1, or 2 when a file could not be read for
// a reason of the system) after the last.
void CheckDistInputs(const std::vector<std::string>& files, const std::vector<std::string>& shown,
                     unsigned threads);

// The labels of the rows: the whole labels (relaxed PHYLIP), which must differ (a failure names
// the files that share one), or cut to 10 characters, those that clash made unique (warning:
// the line that lists them, empty when none did).
std::vector<std::string> DistLabels(const std::vector<std::string>& files,
                                    const std::vector<std::string>& shown, bool truncate,
                                    std::string* warning);

// An output file's folder exists and may be written, and the file is no folder, before any
// work; "-" is standard output.
void CheckDistOutput(const std::string& file, const char* what);

// An output file is none of the inputs, by name or as the same file.
void RefuseOutputOverInput(const std::string& file, const char* what,
                           const std::vector<std::string>& inputs,
                           const std::vector<std::string>& shown);

#endif
