// Output names checked against every input and every other output before a run reads anything,
// so that a result never overwrites a file the run reads (-o a.fa, -o list) or another result.
#ifndef VELMOR_DRIVER_OUTPUT_CLASH_HPP
#define VELMOR_DRIVER_OUTPUT_CLASH_HPP

#include <optional>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "derived_files/derived_file_names.hpp"

// A file of the run and what it is to the run ("FASTA file", "distance matrix, --output").
struct RunFile {
    std::string role;
    std::string name;
};

struct FileClash {
    RunFile output;
    RunFile other;  // an input, or an earlier output
};

// The first output that stands for the same file as an input or as another output: the same
// device and inode for files that exist, the same absolute name otherwise. Devices and pipes
// (/dev/stdout for two outputs) clash with nothing.
std::optional<FileClash> FindOutputClash(const std::vector<RunFile>& inputs,
                                         const std::vector<RunFile>& outputs);

// Throws UsageFailure naming both files when an output of the options would overwrite an input
// of the run (the argument file, a FASTA file or one of its derived files, a tile file merged) or
// another output.
void RefuseClashingOutputs(const gengetopt_args_info& options,
                           const std::vector<std::string>& sequenceFiles,
                           const CDerivedNames& names);

#endif
