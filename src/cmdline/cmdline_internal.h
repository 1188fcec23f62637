// The parse loop behind cmdline_parser and cmdline_parser2, for callers inside Velmor's own tree
// (the fuzz target) that must see a failed parse as a return value rather than the process ending.
#ifndef VELMOR_CMDLINE_CMDLINE_INTERNAL_H
#define VELMOR_CMDLINE_CMDLINE_INTERNAL_H

#include "cmdline/cmdline.h"

// Fills *args_info from argv[0..argc-1] (argv may be permuted) and returns 0, or 1 after writing
// a diagnostic on stderr; *args_info is left for the caller to release either way. The flags are
// those of cmdline_parser2; a null additional_error counts as "". --help and --version still print
// and end the process with status 0.
int cmdline_parser_internal(int argc, char** argv, struct gengetopt_args_info* args_info,
                            int override, int initialize, int check_required,
                            const char* additional_error);

#endif
