// Fuzz target for the argument file's token rule: ReadSequenceNames on arbitrary bytes must give
// exactly what a plain tokenizer gives, and refuse a token longer than any name. The first byte
// says how many of the following bytes form the --path prefix, so that prefixes with odd bytes are
// tried too; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "driver/arg_file.hpp"

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The names of text, and whether every token is short enough to be a name.
std::vector<std::string> ReferenceNames(const std::string& text, const std::string& prefix,
                                        bool& complete) {
    std::vector<std::string> names;
    complete = true;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsWhiteSpace(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsWhiteSpace(text[end])) ++end;
        if (end - i > kLongestName) {
            complete = false;
            return names;
        }
        if (text[i] != '#') names.push_back(prefix + text.substr(i, end - i));
        i = end;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t prefix_size = std::min<std::size_t>(data[0] % 8, input.size());
    const std::string prefix = input.substr(0, prefix_size);
    const std::string text = input.substr(prefix_size);

    std::istringstream in(text);
    std::vector<std::string> names;
    bool complete = true;
    const std::vector<std::string> expected = ReferenceNames(text, prefix, complete);
    if (ReadSequenceNames(in, prefix, names) != complete || (complete && names != expected)) {
        std::fprintf(stderr, "fuzz_arg_file: names differ from the reference tokenizer\n");
        std::abort();
    }
    return 0;
}
