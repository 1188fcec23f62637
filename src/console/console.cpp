/*
 * Picks the stream for each kind of console text and makes names fit to print. Failure chooses
 * standard output or standard error from a flag fixed at construction, and Log builds on it,
 * swapping in a dropping sink when the run is quiet. Printable rewrites control bytes byte by
 * byte.
 */
#include "console/console.hpp"

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <streambuf>

namespace velmor {
namespace {

// Accepts every character and keeps none.
class NullBuffer : public std::streambuf {
  protected:
    // not_eof never yields the end-of-file value, so a dropped character does not put the stream
    // in a failed state.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

}  // namespace

Console::Console(bool quiet, bool matrixOnStandardOutput, bool progress)
    : m_quiet(quiet), m_toStandardError(matrixOnStandardOutput), m_progress(progress) {}

std::ostream& Console::Log() const { return m_quiet ? NullSink() : Failure(); }

std::ostream& Console::Failure() const {  // clog: standard error, buffered like the log on standard
                                          // output (every message flushes).
    return m_toStandardError ? std::clog : std::cout;
}

bool Console::ProgressShown() const {
    // Asked once, on the first call, and shared by every Console; m_progress stays per object.
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal && m_progress;
}

std::ostream& NullSink() {
    static NullBuffer buffer;
    static std::ostream sink(&buffer);
    return sink;
}

bool IsStandardOutput(const char* name) { return name != nullptr && std::strcmp(name, "-") == 0; }

std::string Printable(const std::string& name) {
    std::string shown;
    shown.reserve(name.size());
    for (const char c : name) {
        // Unsigned, so bytes from 0x80 up pass the range test even where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown.push_back(c);
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else {
            static const char kDigits[] = "0123456789abcdef";
            shown += "\\x";
            // High half first: byte 0x1b becomes \x1b.
            shown.push_back(kDigits[byte >> 4]);
            shown.push_back(kDigits[byte & 15]);
        }
    }
    return shown;
}

}  // namespace velmor
