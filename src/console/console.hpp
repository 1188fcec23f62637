// Where Velmor's console text goes.
//
// Two channels: the log (the per-pair messages, the cleaner's and the suffix array builder's
// progress text, the matrix listings), which a quiet run silences, and failures, which are
// always written. Every site that prints writes to one of them, so that --quiet is decided in
// one place and a quiet run's standard output holds only what the user asked for (a matrix
// sent to "-") and any failure message.
#ifndef VELMOR_CONSOLE_CONSOLE_HPP
#define VELMOR_CONSOLE_CONSOLE_HPP

#include <ostream>

namespace velmor {
namespace console {

// Silences the log for the rest of the process (set once, before any output).
void SetQuiet(bool quiet);
bool Quiet();

// Standard output, or a sink that drops everything in a quiet run.
std::ostream& Log();
// Standard output, always: failure messages that are printed there.
std::ostream& Failure();
// A stream that drops everything written to it.
std::ostream& NullSink();

// Whether an output file name stands for standard output ("-"), which is never a file name
// for the matrix outputs.
bool IsStandardOutput(const char* name);

}  // namespace console
}  // namespace velmor

#endif
