// The failures that end a run, thrown where they are found and reported in one place at the top
// of the program (its message on its channel, then its exit status).
//
// Each kind carries the status that the command line documents for it, and its message exactly as
// the user sees it. Most messages go to the console's failure channel (standard output, or
// standard error while a matrix goes to standard output); the cleaner's and a few others go to
// standard error always. A failure that interrupts a log line still open on the console (such as
// "Constructing suffix array...") ends that line first, through the log channel, so a quiet run
// shows the message alone.
#ifndef VELMOR_FAILURES_RUN_FAILURE_HPP
#define VELMOR_FAILURES_RUN_FAILURE_HPP

#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace velmor {

// Where a failure's message is printed.
enum class FailureChannel {
    kConsole,        // the console's failure channel
    kStandardError,  // standard error, always
};

class RunFailure : public std::runtime_error {
  public:
    int Status() const { return m_status; }
    FailureChannel Channel() const { return m_channel; }
    // The message, with its line ends, printed as it is.
    const std::string& Message() const { return m_message; }
    // Whether a line end on the log comes first, closing a line of progress text.
    bool EndsLogLine() const { return m_endsLogLine; }

    // Reports the failure as the user sees it: the line end on the log when it has one, then the
    // message on its channel (failureChannel, the console's, or standard error).
    void Print(std::ostream& log, std::ostream& failureChannel) const {
        if (m_endsLogLine) log << std::endl;
        (m_channel == FailureChannel::kStandardError ? std::cerr : failureChannel)
            << m_message << std::flush;
    }

  protected:
    // what: the failure in a few words, for callers that catch it; the message by default.
    RunFailure(int status, FailureChannel channel, std::string message, bool endsLogLine,
               const std::string& what)
        : std::runtime_error(what),
          m_status(status),
          m_channel(channel),
          m_message(std::move(message)),
          m_endsLogLine(endsLogLine) {}

  private:
    int m_status;
    FailureChannel m_channel;
    std::string m_message;
    bool m_endsLogLine;
};

// What the user asked cannot be done as asked: a wrong combination of options, a value out of
// range, an output that would overwrite an input, an index folder that may not be trusted, input
// that cannot be measured (a sequence without the letters compared, a window longer than a
// sequence), tiles that do not belong together. Status 1.
class UsageFailure : public RunFailure {
  public:
    UsageFailure(FailureChannel channel, std::string message, bool endsLogLine = false)
        : RunFailure(1, channel, message, endsLogLine, message) {}

  protected:
    UsageFailure(std::string message, const std::string& what)
        : RunFailure(1, FailureChannel::kStandardError, std::move(message), false, what) {}
};

// A suffix array could not be built or stored. Status 1, as the builder has always ended.
class SuffixArrayFailure : public RunFailure {
  public:
    explicit SuffixArrayFailure(std::string message, bool endsLogLine)
        : RunFailure(1, FailureChannel::kConsole, message, endsLogLine, message) {}
};

// A file could not be opened, read or written, or the memory a run needs is not there. Status 2.
class SystemFailure : public RunFailure {
  public:
    SystemFailure(FailureChannel channel, std::string message, bool endsLogLine = false)
        : RunFailure(2, channel, message, endsLogLine, message) {}
};

}  // namespace velmor

#endif
