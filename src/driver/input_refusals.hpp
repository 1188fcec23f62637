// The inputs of the other command line checked before any work: a file in a format Velmor does
// not read (xz, bzip2, zstd, a .gz file that is neither gzip nor text, FASTQ, GenBank, EMBL) is
// refused always, and protein when -r or -d treat its letters as DNA; a file without sequence
// letters gets one warning line, its row of zeros kept as it always was. None of this applies
// under --clean-override, which takes its input unchanged.
#ifndef VELMOR_DRIVER_INPUT_REFUSALS_HPP
#define VELMOR_DRIVER_INPUT_REFUSALS_HPP

#include <string>
#include <vector>

#include "driver/run_settings.hpp"

// Prints the warnings, and every refusal but the last, on standard error; throws UsageFailure
// (status 1) with the last refusal. Files that cannot be opened are left to the run's own
// messages.
void RefuseInputsOfOtherFormats(const std::vector<std::string>& files, const RunSettings& settings);

#endif
