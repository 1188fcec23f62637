// The list of sequence files: the argument file's white-space-separated names, each taken
// relative to the --path prefix (a token that starts with "#" is skipped, only that token), then
// the FASTA names given as words.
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
    if (options.arg_file_given != 0) {
        const std::string given = options.arg_file_arg != nullptr ? options.arg_file_arg : "";
        // "-" is standard input, as for the other tools of a pipeline; its entries still take
        // the --path prefix, being entries of an argument file.
        const bool standardInput = given == "-";
        const std::string name = standardInput ? given : prefix + given;
        auto fail = [&]() {
            std::cout << "CMatrixGenerator: Encountring problem opening argument file: " << name
                      << "." << std::endl;
            throw " problem openning argument file";
        };
        std::ifstream argFile;
        if (!standardInput) {
            argFile.open(name);
            if (!argFile.is_open()) fail();
        }
        std::istream& in = standardInput ? std::cin : argFile;
        const std::vector<std::string> names = ReadSequenceNames(in, prefix);
        // A name that opens but cannot be read (a folder, a read error) is no argument file
        // either; taking it for an empty list would report a failed run as a run over no
        // sequences.
        if (in.bad()) fail();
        m_sequenceFiles.insert(m_sequenceFiles.end(), names.begin(), names.end());
    }
    // FASTA names given as words come after the argument file's, used as typed: the user
    // wrote the path, so --path is not put in front.
    for (unsigned int k = 0; k < options.inputs_num; ++k)
        m_sequenceFiles.emplace_back(options.inputs[k]);
    m_count = static_cast<std::int32_t>(m_sequenceFiles.size());
    return 0;
}
