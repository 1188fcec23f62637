// Reading the argument file: white-space-separated names of sequence files, each taken relative
// to the --path prefix; a token that starts with "#" is skipped (only that token).
#include "driver/arg_file.hpp"

#include <fstream>
#include <iostream>

#include "driver/matrix_generator.hpp"

std::vector<std::string> ReadSequenceNames(std::istream& in, const std::string& prefix) {
    std::vector<std::string> names;
    std::string token;
    while (in >> token) {
        if (token[0] != '#') names.push_back(prefix + token);
    }
    return names;
}

int CMatrixGenerator::ReadArgFile(gengetopt_args_info& options) {
    const std::string prefix = options.path_arg != nullptr ? options.path_arg : "";
    const std::string name = prefix + (options.arg_file_arg != nullptr ? options.arg_file_arg : "");

    auto fail = [&]() {
        std::cout << "CMatrixGenerator: Encountring problem opening argument file: " << name << "."
                  << std::endl;
        throw " problem openning argument file";
    };
    std::ifstream argFile(name);
    if (!argFile.is_open()) fail();
    const std::vector<std::string> names = ReadSequenceNames(argFile, prefix);
    // A name that opens but cannot be read (a folder, a read error) is no argument file either;
    // taking it for an empty list would report a failed run as a run over no sequences.
    if (argFile.bad()) fail();
    m_sequenceFiles.insert(m_sequenceFiles.end(), names.begin(), names.end());
    m_count = static_cast<std::int32_t>(m_sequenceFiles.size());
    return 0;
}
