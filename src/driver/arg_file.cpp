// Reading the argument file: white-space-separated names of sequence files, each taken relative
// to the --path prefix; a token that starts with "#" is skipped (only that token).
#include "driver/arg_file.hpp"

#include <fstream>
#include <iostream>
#include <locale>

#include "driver/matrix_generator.hpp"
#include "engine/input_kind.hpp"

bool ReadSequenceNames(std::istream& in, const std::string& prefix,
                       std::vector<std::string>& names) {
    // White space as the stream's own token extraction sees it.
    const auto& classes = std::use_facet<std::ctype<char>>(in.getloc());
    auto take = [&](const std::string& token) {
        if (!token.empty() && token[0] != '#') names.push_back(prefix + token);
    };
    std::string token;
    char c = 0;
    while (in.get(c)) {
        if (classes.is(std::ctype_base::space, c)) {
            take(token);
            token.clear();
        } else if (token.size() == kLongestName) {
            return false;
        } else {
            token.push_back(c);
        }
    }
    take(token);
    return true;
}

int CMatrixGenerator::ReadArgFile(gengetopt_args_info& options) {
    const std::string prefix = options.path_arg != nullptr ? options.path_arg : "";
    const std::string name = prefix + (options.arg_file_arg != nullptr ? options.arg_file_arg : "");

    auto fail = [&]() {
        std::cout << "CMatrixGenerator: Encountring problem opening argument file: " << name << "."
                  << std::endl;
        throw " problem openning argument file";
    };
    // A device (/dev/zero) never ends and a pipe blocks the open: only a regular file is a list.
    if (KindOfInput(name) != InputKind::regular) fail();
    std::ifstream argFile(name);
    if (!argFile.is_open()) fail();
    std::vector<std::string> names;
    const bool complete = ReadSequenceNames(argFile, prefix, names);
    // A file that opens but cannot be read (a read error) is no argument file either; taking it
    // for an empty list would report a failed run as a run over no sequences.
    if (!complete || argFile.bad()) fail();
    m_sequenceFiles.insert(m_sequenceFiles.end(), names.begin(), names.end());
    m_count = static_cast<std::int32_t>(m_sequenceFiles.size());
    return 0;
}
