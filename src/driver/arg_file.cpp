// Reading the argument file: white-space-separated names of sequence files, each taken relative
// to the --path prefix; a token that starts with "#" is skipped (only that token).
#include <fstream>
#include <iostream>
#include <string>

#include "driver/matrix_generator.hpp"

int CMatrixGenerator::ReadArgFile(gengetopt_args_info& options) {
    const std::string prefix = options.path_arg != nullptr ? options.path_arg : "";
    const std::string name = prefix + (options.arg_file_arg != nullptr ? options.arg_file_arg : "");

    std::ifstream argFile(name);
    if (!argFile.is_open()) {
        std::cout << "CMatrixGenerator: Encountring problem opening argument file: " << name << "."
                  << std::endl;
        throw " problem openning argument file";
    }

    std::string token;
    while (argFile >> token) {
        if (token[0] != '#') m_sequenceFiles.push_back(prefix + token);
    }
    m_count = static_cast<std::int32_t>(m_sequenceFiles.size());
    return 0;
}
