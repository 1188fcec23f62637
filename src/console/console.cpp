#include "console/console.hpp"

#include <atomic>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace velmor {
namespace console {
namespace {

// Accepts every character and keeps none.
class NullBuffer : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

std::atomic<bool> quietRun{false};

}  // namespace

void SetQuiet(bool quiet) { quietRun.store(quiet, std::memory_order_relaxed); }

bool Quiet() { return quietRun.load(std::memory_order_relaxed); }

std::ostream& NullSink() {
    static NullBuffer buffer;
    static std::ostream sink(&buffer);
    return sink;
}

std::ostream& Log() { return Quiet() ? NullSink() : std::cout; }

std::ostream& Failure() { return std::cout; }

bool IsStandardOutput(const char* name) { return name != nullptr && std::strcmp(name, "-") == 0; }

}  // namespace console
}  // namespace velmor
