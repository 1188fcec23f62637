// Where Velmor's console text goes.
//
// Two channels: the log (the per-pair messages, the cleaner's and the suffix array builder's
// progress text, the matrix listings), which a quiet run silences, and failures, which are
// always written. Both are standard output, except when a matrix itself goes there ("-"): then
// everything else moves to standard error with the same text, so that the matrix stream holds
// the matrix only. Every site that prints writes to one of the channels of the run's console,
// so these rules are decided in one place.
#ifndef VELMOR_CONSOLE_CONSOLE_HPP
#define VELMOR_CONSOLE_CONSOLE_HPP

#include <ostream>
#include <string>

namespace velmor {

class Console {
  public:
    // quiet: the log is silenced. matrixOnStandardOutput: a matrix is written to "-", so the
    // channels use standard error.
    Console(bool quiet, bool matrixOnStandardOutput)
        : Console(quiet, matrixOnStandardOutput, !quiet) {}
    // progress: whether the progress line may be drawn (on a terminal), whatever the log does.
    Console(bool quiet, bool matrixOnStandardOutput, bool progress);
    // A console that writes both channels to standard output, as a run does by default.
    Console() : Console(false, false) {}

    // Standard output (or standard error), or a sink that drops everything in a quiet run.
    std::ostream& Log() const;
    // Standard output (or standard error), always: failure messages that are printed there.
    std::ostream& Failure() const;
    bool Quiet() const { return m_quiet; }
    // Whether live progress lines may be drawn: standard error is a terminal and the run is not
    // quiet (or, for velmor dist, not -q).
    bool ProgressShown() const;

  private:
    bool m_quiet;
    bool m_toStandardError;
    bool m_progress;
};

// A stream that drops everything written to it.
std::ostream& NullSink();

// Whether an output file name stands for standard output ("-"), which is never a file name
// for the matrix outputs.
bool IsStandardOutput(const char* name);

// A file name as messages show it: its control characters (line ends, tabs, escape codes)
// escaped as \n, \t, \r or \xHH, so that a name cannot break a message into lines or drive the
// terminal; every other byte as it is.
std::string Printable(const std::string& name);

}  // namespace velmor

#endif
