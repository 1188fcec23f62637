// Output names checked against every input and every other output before a run reads anything,
// so that a result never overwrites a file the run reads (-o a.fa, -o list) or another result.
#ifndef VELMOR_DRIVER_OUTPUT_CLASH_HPP
#define VELMOR_DRIVER_OUTPUT_CLASH_HPP

#include <optional>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "derived_files/derived_file_names.hpp"
#include "driver/run_settings.hpp"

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
// device and inode for regular files that exist, the same real path otherwise (links on the way
// resolved). Devices and pipes (/dev/stdout for two outputs) clash with nothing. outputsApart:
// two outputs that are one file clash too.
std::optional<FileClash> FindOutputClash(const std::vector<RunFile>& inputs,
                                         const std::vector<RunFile>& outputs,
                                         bool outputsApart = true);

// Throws UsageFailure naming both files when a result the run writes would overwrite an input of
// the run (the argument file, a FASTA file or a file derived from one in any form, a tile file
// merged) or another result, or when a derived file the run may write would overwrite a file it
// reads.
void RefuseClashingOutputs(const gengetopt_args_info& options,
                           const std::vector<std::string>& sequenceFiles,
                           const CDerivedNames& names, const RunSettings& settings);

#endif
