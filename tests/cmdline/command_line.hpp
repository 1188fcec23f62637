// Helpers for the parser tests: a writable argument vector (the scanner permutes it) and a regex
// that matches one text exactly, for comparing the diagnostics of death tests byte for byte.
#ifndef VELMOR_TESTS_CMDLINE_COMMAND_LINE_HPP
#define VELMOR_TESTS_CMDLINE_COMMAND_LINE_HPP

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"

namespace cmdline_test {

// argv[0] is "velmor"; the words follow it, and a null entry ends the vector.
class Argv {
  public:
    explicit Argv(const std::vector<std::string>& words) : m_words{"velmor"} {
        m_words.insert(m_words.end(), words.begin(), words.end());
        for (std::string& word : m_words) m_pointers.push_back(&word[0]);
        m_pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(m_words.size()); }
    char** argv() { return m_pointers.data(); }

  private:
    std::vector<std::string> m_words;
    std::vector<char*> m_pointers;
};

// Parses words into *record with cmdline_parser (which exits on failure).
inline int parse(const std::vector<std::string>& words, gengetopt_args_info* record) {
    Argv argv(words);
    return cmdline_parser(argv.argc(), argv.argv(), record);
}

// As parse, with standard output discarded: for death tests that print help or version.
inline int quiet_parse(const std::vector<std::string>& words, gengetopt_args_info* record) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return -1;
    return parse(words, record);
}

// Anchored extended regex matching exactly text.
inline std::string exactly(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

}  // namespace cmdline_test

#endif
