// The list of sequence files: the argument file's white-space-separated names, each taken
// relative to the --path prefix (a token that starts with "#" is skipped, only that token), then
// the FASTA names given as words.
#include "driver/arg_file.hpp"

#include <fstream>
#include <iostream>
#include <locale>

#include "derived_files/input_kind.hpp"
#include "failures/run_failure.hpp"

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

std::vector<std::string> ReadArgFile(const gengetopt_args_info& options) {
    std::vector<std::string> files;
    const std::string prefix = options.path_arg != nullptr ? options.path_arg : "";
    if (options.arg_file_given != 0) {
        const std::string given = options.arg_file_arg != nullptr ? options.arg_file_arg : "";
        // "-" is standard input, as for the other tools of a pipeline; its entries still take
        // the --path prefix, being entries of an argument file.
        const bool standardInput = given == "-";
        const std::string name = standardInput ? given : prefix + given;
        auto fail = [&]() {
            throw velmor::SystemFailure(
                velmor::FailureChannel::kConsole,
                "CMatrixGenerator: Encountring problem opening argument file: " + name + ".\n");
        };
        std::ifstream argFile;
        if (!standardInput) {
            // A device (/dev/zero) never ends and a pipe blocks the open: only a regular file
            // is a list.
            if (KindOfInput(name) != InputKind::regular) fail();
            argFile.open(name);
            if (!argFile.is_open()) fail();
        }
        std::istream& in = standardInput ? std::cin : argFile;
        const bool complete = ReadSequenceNames(in, prefix, files);
        // A file that opens but cannot be read (a read error) is no argument file either;
        // taking it for an empty list would report a failed run as a run over no sequences.
        if (!complete || in.bad()) fail();
    }
    // FASTA names given as words come after the argument file's, used as typed: the user
    // wrote the path, so --path is not put in front. A merge's words are its tile files.
    for (unsigned int k = 0; k < options.inputs_num && options.merge_given == 0; ++k)
        files.emplace_back(options.inputs[k]);
    return files;
}
