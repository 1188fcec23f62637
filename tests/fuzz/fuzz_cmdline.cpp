// Fuzz target for the option parser: the input, split at NUL bytes, is the argument vector after a
// fixed invocation name. Whatever the words, the parse must return 0 or 1, leave a record whose
// counters are 0 or 1 and whose strings are consistent with them, and release it completely (the
// leak checker catches any string left behind).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "cmdline/cmdline_internal.h"

namespace {

std::FILE* g_report = nullptr;  // the real standard error, for invariant failures

[[noreturn]] void Fail(const char* what) {
    std::fprintf(g_report, "fuzz_cmdline: %s\n", what);
    std::fflush(g_report);
    std::abort();
}

void Require(bool condition, const char* what) {
    if (!condition) Fail(what);
}

bool TakesArgument(char c) { return std::strchr("apoAsSP", c) != nullptr; }

// True when a long name (without its dashes and any "=value") abbreviates --help or --version.
bool AbbreviatesHelpOrVersion(const std::string& word) {
    const std::string name = word.substr(2, word.find('=') - 2);
    if (name.empty()) return false;
    return std::string("help").compare(0, name.size(), name) == 0 ||
           std::string("version").compare(0, name.size(), name) == 0;
}

// --help and --version print and end the process, which a fuzz target cannot survive, so inputs
// that may reach them are dropped. The test errs on the side of dropping: an "h" or "V" in a
// cluster of short options counts unless an option that takes an argument stands before it in the
// same word, and a word counts even where it would be the argument of the word before.
bool MayAskForHelpOrVersion(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (word.size() < 2 || word[0] != '-') continue;
        if (word[1] == '-') {
            if (AbbreviatesHelpOrVersion(word)) return true;
            continue;
        }
        for (std::size_t i = 1; i < word.size(); ++i) {
            if (word[i] == 'h' || word[i] == 'V') return true;
            if (TakesArgument(word[i])) break;
        }
    }
    return false;
}

// A value taken from the command line is part of one of its words.
bool InSomeWord(const char* value, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (std::strstr(word.c_str(), value) != nullptr) return true;
    }
    return false;
}

struct TextOption {
    unsigned int gengetopt_args_info::*given;
    char* gengetopt_args_info::*arg;
    char* gengetopt_args_info::*orig;
    const char* default_text;  // null: no default
};

const TextOption text_options[] = {
    {&gengetopt_args_info::arg_file_given, &gengetopt_args_info::arg_file_arg,
     &gengetopt_args_info::arg_file_orig, nullptr},
    {&gengetopt_args_info::path_given, &gengetopt_args_info::path_arg,
     &gengetopt_args_info::path_orig, ""},
    {&gengetopt_args_info::output_given, &gengetopt_args_info::output_arg,
     &gengetopt_args_info::output_orig, "out.dist"},
    {&gengetopt_args_info::ACS_output_given, &gengetopt_args_info::ACS_output_arg,
     &gengetopt_args_info::ACS_output_orig, "out.acs"},
    {&gengetopt_args_info::replicates_given, &gengetopt_args_info::replicates_arg,
     &gengetopt_args_info::replicates_orig, nullptr},
    {&gengetopt_args_info::index_dir_given, &gengetopt_args_info::index_dir_arg,
     &gengetopt_args_info::index_dir_orig, nullptr},
};

struct NumberOption {
    unsigned int gengetopt_args_info::*given;
    char* gengetopt_args_info::*orig;
};

const NumberOption number_options[] = {
    {&gengetopt_args_info::samples_given, &gengetopt_args_info::samples_orig},
    {&gengetopt_args_info::sample_size_given, &gengetopt_args_info::sample_size_orig},
    {&gengetopt_args_info::portion_given, &gengetopt_args_info::portion_orig},
    {&gengetopt_args_info::memory_given, &gengetopt_args_info::memory_orig},
    {&gengetopt_args_info::threads_given, &gengetopt_args_info::threads_orig},
    {&gengetopt_args_info::seed_given, &gengetopt_args_info::seed_orig},
};

unsigned int gengetopt_args_info::*const counters[] = {
    &gengetopt_args_info::help_given,           &gengetopt_args_info::version_given,
    &gengetopt_args_info::arg_file_given,       &gengetopt_args_info::path_given,
    &gengetopt_args_info::output_given,         &gengetopt_args_info::ACS_output_given,
    &gengetopt_args_info::no_overlap_given,     &gengetopt_args_info::samples_given,
    &gengetopt_args_info::sample_size_given,    &gengetopt_args_info::portion_given,
    &gengetopt_args_info::clean_override_given, &gengetopt_args_info::both_strands_given,
    &gengetopt_args_info::dna_only_given,       &gengetopt_args_info::long_labels_given,
    &gengetopt_args_info::memory_given,         &gengetopt_args_info::threads_given,
    &gengetopt_args_info::seed_given,           &gengetopt_args_info::replicates_given,
    &gengetopt_args_info::quiet_given,          &gengetopt_args_info::index_dir_given,
};

void CheckRecord(const gengetopt_args_info& record, int result,
                 const std::vector<std::string>& words) {
    Require(result == 0 || result == 1, "result is neither 0 nor 1");
    for (auto counter : counters) Require(record.*counter <= 1, "a counter above 1");
    Require(record.help_given == 0 && record.version_given == 0, "help or version counted");
    if (result == 0) {
        Require(record.arg_file_given == 1 || record.inputs_num > 0,
                "success without --arg-file or a FASTA name");
    }
    for (unsigned int k = 0; k < record.inputs_num; ++k)
        Require(InSomeWord(record.inputs[k], words), "a FASTA name that is in no word");
    for (const TextOption& option : text_options) {
        const char* arg = record.*option.arg;
        const char* orig = record.*option.orig;
        if (record.*option.given) {
            Require(arg != nullptr && orig != nullptr, "a given text option without its text");
            Require(std::strcmp(arg, orig) == 0, "value and as-typed text differ");
            Require(InSomeWord(arg, words), "a text value that is in no word");
        } else if (option.default_text == nullptr) {
            Require(arg == nullptr && orig == nullptr, "an absent option with a text");
        } else {
            Require(arg != nullptr && std::strcmp(arg, option.default_text) == 0,
                    "an absent option without its default");
            Require(orig == nullptr, "an absent option with an as-typed text");
        }
    }
    for (const NumberOption& option : number_options) {
        const char* orig = record.*option.orig;
        if (!(record.*option.given)) Require(orig == nullptr, "an absent number with a text");
        // A failed conversion leaves the counter set without an as-typed text.
        if (result == 0 && record.*option.given) {
            Require(orig != nullptr && InSomeWord(orig, words), "a number's text is in no word");
        }
    }
    if (result == 0 && record.samples_given) {
        Require(
            record.samples_arg == static_cast<int>(std::strtol(record.samples_orig, nullptr, 0)),
            "--samples value differs from its text");
    }
}

void CheckReleased(const gengetopt_args_info& record) {
    for (auto counter : counters) Require(record.*counter == 0, "a counter left after free");
    Require(record.inputs == nullptr && record.inputs_num == 0, "FASTA names left after free");
    for (const TextOption& option : text_options) {
        Require(record.*option.arg == nullptr && record.*option.orig == nullptr,
                "a text left after free");
    }
    for (const NumberOption& option : number_options) {
        Require(record.*option.orig == nullptr, "a number's text left after free");
    }
}

// The scanner permutes the vector, so each parse gets a fresh writable copy in the original order.
int Parse(const std::vector<std::string>& words, gengetopt_args_info* record, int override,
          int initialize) {
    std::vector<std::string> storage{"velmor"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : storage) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    return cmdline_parser_internal(static_cast<int>(storage.size()), argv.data(), record, override,
                                   initialize, 1, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The scanner's and the parser's diagnostics would flood the log. Only this stdio handle is
    // redirected: the sanitizers write to descriptor 2 directly, and libFuzzer through the handle
    // it took before this runs.
    g_report = stderr;
    if (std::FILE* sink = std::fopen("/dev/null", "w")) stderr = sink;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.emplace_back();
        } else {
            words.back().push_back(static_cast<char>(data[i]));
        }
    }
    if (MayAskForHelpOrVersion(words)) return -1;  // not added to the corpus

    gengetopt_args_info record;
    const int result = Parse(words, &record, 0, 1);
    CheckRecord(record, result, words);
    // The same words again over the filled record, overriding: they parse as before, every value
    // is replaced, and the replaced strings must be released.
    if (result == 0) {
        const int again = Parse(words, &record, 1, 0);
        Require(again == 0, "words that parsed once fail when parsed again");
        CheckRecord(record, again, words);
    }
    cmdline_parser_free(&record);
    CheckReleased(record);
    return 0;
}
