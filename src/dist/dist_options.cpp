/*
 * Turns the words after "velmor dist" into a DistOptions, or throws DistUsage for the first thing
 * wrong. getopt_long walks the words; each value is tested by CheckValue as it is met and stored
 * only if it passes, numbers still as text. Once all words are read, CheckCombinations looks at
 * the options together, so their order on the command line does not matter. Lists given with -a
 * are only noted by name, not opened. getopt keeps its position in global variables, so two
 * threads must not parse at once.
 */
#include "dist/dist_options.hpp"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "dist/dist_messages.hpp"

namespace {

// Codes from 256 on lie above every character, so an option without a short letter cannot be
// mistaken for one that has it; OptionName relies on the same border.
enum LongOnly {
    kMemory = 256,
    kSeed,
    kReplicates,
    kFraction,
    kFormat,
    kTruncateNames,
    kForwardOnly,
    kAllLetters,
    kIndexDir,
    kState,
};

// The leading colon makes getopt return ':' for a missing value and '?' for an unknown option,
// which lets the two get different messages. A colon after a letter means that it takes a value.
const char* const kShortOptions = ":ho:t:m:qvb:a:V";

// The null third field makes getopt_long return the fourth, so a long option and its letter reach
// the same case. The row of nulls at the end stops both getopt_long and the loop in OptionName. A
// new option needs a row here, a case in ParseDistOptions and a line in the help.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"output", required_argument, nullptr, 'o'},
    {"threads", required_argument, nullptr, 't'},
    {"model", required_argument, nullptr, 'm'},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"bootstrap", required_argument, nullptr, 'b'},
    {"arg-file", required_argument, nullptr, 'a'},
    {"memory", required_argument, nullptr, kMemory},
    {"seed", required_argument, nullptr, kSeed},
    {"replicates", required_argument, nullptr, kReplicates},
    {"fraction", required_argument, nullptr, kFraction},
    {"format", required_argument, nullptr, kFormat},
    {"truncate-names", no_argument, nullptr, kTruncateNames},
    {"forward-only", no_argument, nullptr, kForwardOnly},
    {"all-letters", no_argument, nullptr, kAllLetters},
    {"index-dir", required_argument, nullptr, kIndexDir},
    {"state", required_argument, nullptr, kState},
    {nullptr, 0, nullptr, 0},
};

// The option as the user typed it, for messages: "-t" or "--threads".
std::string OptionName(int code) {
    // 't' gives "-t (--threads)", while kSeed, which has no letter, gives "--seed".
    for (const option* o = kLongOptions; o->name != nullptr; ++o) {
        if (o->val != code) continue;
        if (code < 256) return std::string("-") + static_cast<char>(code) + " (--" + o->name + ")";
        return std::string("--") + o->name;
    }
    return "an option";
}

// A decimal number of digits only, at most `most`.
bool Decimal(const std::string& text, unsigned long long most) {
    // The largest 64-bit number, 18446744073709551615, has 20 digits, so a longer text is refused
    // outright, leading zeros included.
    if (text.empty() || text.size() > 20) return false;
    // strtoull alone would accept leading blanks, a sign and trailing text, so "-1" or "4x" has to
    // be stopped here.
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // Twenty nines pass the length test but overflow; strtoull tells this only through errno,
    // which it does not clear on success, hence the reset.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= most;
}

// A memory size: digits, then K, M, G or T (any case) or nothing.
bool Size(const std::string& text) {
    std::string digits = text;
    // "16G" leaves "16" and "800" stays whole; a bare "G" leaves nothing, which Decimal refuses.
    // Zero is refused as well.
    if (!digits.empty() && std::strchr("kKmMgGtT", digits.back()) != nullptr) digits.pop_back();
    return Decimal(digits, ULLONG_MAX >> 10) && std::strtoull(digits.c_str(), nullptr, 10) > 0;
}

// Returns quietly for a good value and throws otherwise, so the assignment after each call is
// reached only with a value that passed.
void CheckValue(int code, const std::string& value, bool good, const char* wanted) {
    if (good) return;
    throw DistUsage("invalid value \"" + value + "\" for " + OptionName(code) + ": it takes " +
                    wanted + ".");
}

// Options that cannot run together, told before anything is read.
void CheckCombinations(const DistOptions& options) {
    // True for raw and jc, and also for acs once --fraction is given, so --all-letters is accepted
    // only with acs and no fraction file.
    const bool counts = options.model != "acs" || !options.fraction.empty();
    if (options.allLetters && counts) {
        throw DistUsage(
            "--all-letters does not go with --model " + options.model +
            (options.fraction.empty() ? "" : " or --fraction") +
            ", which count substitutions between DNA letters: add -m acs, or leave --all-letters "
            "out.");
    }
    if (!options.replicates.empty() && options.bootstrap.empty())
        throw DistUsage("--replicates names the file of the bootstrap's matrices: add -b N.");
    if (!options.seed.empty() && options.bootstrap.empty())
        throw DistUsage("--seed draws the bootstrap's replicates: add -b N, or leave --seed out.");
    if (!options.bootstrap.empty() && options.format == MatrixFormat::tsv) {
        throw DistUsage(
            "-b writes replicate matrices, which --format=tsv has no place for: use "
            "--format=phylip or --format=lower.");
    }
    // When the main matrix goes to standard output, the replicates may follow it there and need no
    // name.
    if (!options.bootstrap.empty() && options.replicates.empty() && options.output != "-") {
        throw DistUsage(
            "-b writes its replicate matrices after the main one on standard output: with -o "
            "FILE, name their file with --replicates=FILE.");
    }
    // There is one standard input: once read as a list, it would have nothing left for a genome.
    bool standardInput = false;
    for (const std::string& list : options.lists) standardInput = standardInput || list == "-";
    for (const std::string& file : options.files) {
        if (file == "-" && standardInput) {
            throw DistUsage(
                "standard input cannot be both a FASTA file (-) and a list (-a -): give one of "
                "them as a file.");
        }
    }
    if (!options.state.empty()) {
        // A later run finds the kept genomes by their names, and draws what this one drew.
        if (!options.bootstrap.empty() && options.seed.empty()) {
            throw DistUsage(
                "--state keeps the bootstrap's replicates, which later runs must draw the same "
                "way: add --seed=S.");
        }
        for (const std::string& file : options.files) {
            if (file == "-") {
                throw DistUsage(
                    "--state finds the kept genomes by their file names, which standard input "
                    "(-) has not: save it to a file and name that.");
            }
        }
    }
    // A plain count, made whether or not --state is given: two words of "-" would ask for the same
    // stream twice.
    int fromStandardInput = 0;
    for (const std::string& file : options.files) fromStandardInput += file == "-" ? 1 : 0;
    if (fromStandardInput > 1) throw DistUsage("standard input (-) can be given once only.");
}

}  // namespace

DistOptions ParseDistOptions(int argc, char** argv) {
    DistOptions options;
    // From "dist" on, as if it were the program: getopt starts again for this argv.
    optind = 1;
    // getopt prints nothing itself, so each complaint goes out through DistUsage in the program's
    // own form.
    opterr = 0;
    // words[0] is "dist", which getopt passes over as the program's name. For "velmor dist -t 4
    // a.fa", count is 4 and the first word looked at is "-t". The caller must therefore pass at
    // least two words.
    char** words = argv + 1;
    const int count = argc - 1;
    for (;;) {
        int index = 0;
        // GNU getopt_long moves file names behind the options as it goes, so "a.fa -q" works as
        // "-q a.fa" does; the words of argv may be reordered by this.
        const int code = getopt_long(count, words, kShortOptions, kLongOptions, &index);
        if (code == -1) break;
        // optarg is null for an option without a value, and a std::string must not be built from
        // null.
        const std::string value = optarg != nullptr ? optarg : "";
        switch (code) {
            case 'h':
                options.help = true;
                break;
            case 'V':
                options.version = true;
                break;
            case 'o':
                CheckValue(code, value, !value.empty(), "a file name (- for standard output)");
                // A repeated option simply replaces the earlier value, so the last one counts; -a
                // is the exception and adds up.
                options.output = value;
                break;
            case 't':
                CheckValue(code, value, Decimal(value, INT_MAX),
                           "a number of threads (0 for every CPU)");
                options.threads = value;
                break;
            case 'm':
                CheckValue(code, value, value == "acs" || value == "raw" || value == "jc",
                           "acs, raw or jc");
                options.model = value;
                break;
            case 'q':
                options.quiet = true;
                break;
            case 'v':
                options.verbose = true;
                break;
            case 'b':
                // Decimal lets zeros through, so a text of nothing but zeros, "0" or "000", is
                // refused by the second test.
                CheckValue(
                    code, value,
                    Decimal(value, INT_MAX) && value.find_first_not_of('0') != std::string::npos,
                    "a number of replicates from 1 on");
                options.bootstrap = value;
                break;
            case 'a':
                CheckValue(code, value, !value.empty(),
                           "a file that lists FASTA files (- for standard input)");
                options.lists.push_back(value);
                break;
            case kMemory:
                CheckValue(code, value, Size(value), "a size such as 800M or 16G");
                options.memory = value;
                break;
            case kSeed:
                CheckValue(code, value, Decimal(value, 4294967295ull),
                           "a number from 0 to 4294967295");
                options.seed = value;
                break;
            case kReplicates:
                CheckValue(code, value, !value.empty(), "a file name (- for standard output)");
                options.replicates = value;
                break;
            case kFraction:
                CheckValue(code, value, !value.empty(), "a file name (- for standard output)");
                options.fraction = value;
                break;
            case kFormat:
                CheckValue(code, value, value == "phylip" || value == "lower" || value == "tsv",
                           "phylip, lower or tsv");
                // CheckValue has already limited the value to three words, so what is left at the
                // end can only be "phylip".
                options.format = value == "lower" ? MatrixFormat::lower
                                 : value == "tsv" ? MatrixFormat::tsv
                                                  : MatrixFormat::phylip;
                break;
            case kTruncateNames:
                options.truncateNames = true;
                break;
            case kForwardOnly:
                options.forwardOnly = true;
                break;
            case kAllLetters:
                options.allLetters = true;
                break;
            case kIndexDir:
                CheckValue(code, value, !value.empty(), "a folder");
                options.indexDir = value;
                break;
            case kState:
                CheckValue(code, value, !value.empty(), "a folder");
                options.state = value;
                break;
            // optopt holds the code of the option that lacks its value, letter or long-only, so
            // OptionName can name it: "-t (--threads)" or "--memory".
            case ':':
                throw DistUsage(std::string("option ") +
                                (optopt != 0 ? OptionName(optopt) : words[optind - 1]) +
                                " needs a value: see velmor dist --help.");
            default: {
                const std::string typed =
                    optopt != 0 ? std::string("-") + static_cast<char>(optopt) : words[optind - 1];
                throw DistUsage("unknown option " + typed + ": see velmor dist --help.");
            }
        }
    }
    // optind now stands at the first word that is no option; words after a "--" land here too,
    // even if they begin with a dash.
    for (int k = optind; k < count; ++k) options.files.emplace_back(words[k]);
    // Help and version need no files and no sensible combination, so they leave before those
    // tests. A bad value or an unknown option has already thrown in the loop, even beside --help.
    if (options.help || options.version) return options;
    if (options.files.empty() && options.lists.empty()) {
        throw DistUsage(
            "no FASTA files given: name them (velmor dist *.fa > matrix.phy) or list them with -a "
            "FILE; see velmor dist --help.");
    }
    // Must come after the loop: a rule such as --seed needing -b can be judged only when every
    // option is known.
    CheckCombinations(options);
    return options;
}
