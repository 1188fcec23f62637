// The list of sequence files: the argument file's white-space-separated names, each taken
// relative to the --path prefix (a token that starts with "#" is skipped, only that token), then
// the FASTA names given as words.
#include "driver/arg_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <locale>
#include <sstream>

#include "console/console.hpp"
#include "failures/run_failure.hpp"

namespace {

// Reads fd to its end into text; false on a read error (a folder, a closed descriptor).
bool ReadToEnd(int fd, std::string& text) {
    char block[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got > 0) {
            text.append(block, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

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
                "CMatrixGenerator: Encountring problem opening argument file: " +
                    velmor::Printable(name) + ".\n");
        };
        std::string text;
        if (standardInput) {
            // Standard input closed, or a folder, is no list: only a read that reaches the end is.
            struct stat status {};
            if (fstat(STDIN_FILENO, &status) != 0 || S_ISDIR(status.st_mode) ||
                !ReadToEnd(STDIN_FILENO, text))
                fail();
        } else {
            // A device (/dev/zero) never ends and a pipe blocks the open: only a regular file,
            // as the very file opened shows it, is a list.
            const int fd = name.find('\0') == std::string::npos
                               ? open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                               : -1;
            struct stat status {};
            const bool regular = fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
            const bool read = regular && ReadToEnd(fd, text);
            if (fd >= 0) close(fd);
            if (!read) fail();
        }
        std::istringstream in(text);
        if (!ReadSequenceNames(in, prefix, files)) fail();
    }
    // FASTA names given as words come after the argument file's, used as typed: the user
    // wrote the path, so --path is not put in front. A merge's words are its tile files.
    for (unsigned int k = 0; k < options.inputs_num && options.merge_given == 0; ++k)
        files.emplace_back(options.inputs[k]);
    return files;
}
