// Velmor's option parser: the option tables, the help, usage and version texts, the diagnostics
// and the parse loop over the platform's getopt_long.
//
// The options that are taken from the command line (all but --help and --version) share one
// descriptor table, so that taking, releasing, repeat detection, range checks and saving are
// written once and stay in the order of the option table.
#include "cmdline/cmdline.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cmdline/cmdline_internal.h"

const char* gengetopt_args_info_purpose =
    "This program is used to compute the estimated evolutionary distances between \n"
    "given sequence, using the ACS method....";

const char* gengetopt_args_info_usage = "Usage: Velmor [OPTIONS]...";

const char* gengetopt_args_info_help[] = {
    "  -h, --help                 Print help and exit",
    "  -V, --version              Print version and exit",
    "  -a, --arg-file=filename    Arguments file name, listing names of sequences \n"
    "                               files",
    "  -p, --path=path            Full working path  (default=`')",
    "  -o, --output=filename      Distance matrix output file  (default=`out.dist')",
    "  -A, --ACS-output=filename  ACS matrix output file  (default=`out.acs')",
    "  -n, --no-overlap           Turns on non-overlapping mode",
    "  -s, --samples=number       Number of samples to be taken (for \n"
    "                               sampling/bootstrapping)",
    "  -S, --sample-size=size     size of each sample. Alternatively use --portion.",
    "  -P, --portion=portion      The portion of the sample out of the whole \n"
    "                               sequence. Alternatively use --sample-size",
    "  -C, --clean-override       Override fasta headers and non-alphabet clean \n"
    "                               mechanism. Uses input unchanged",
    "  -r, --both-strands         Compare each sequence with both strands of the \n"
    "                               other (DNA)",
    "  -d, --dna-only             Only A, C, G, T (U as T) match; other letters end \n"
    "                               a match and are not counted",
    "  -L, --long-labels          Label matrix rows with whole file names (relaxed \n"
    "                               PHYLIP)",
    "  -m, --memory=SIZE          Memory to use at most, as 800M or 16G (default: \n"
    "                               what the machine has free)",
    "  -t, --threads=number       Number of threads to use at most (default: every \n"
    "                               CPU this process may run on)",
    "      --seed=number          Seed of the sampling windows, from 0 to 4294967295 \n"
    "                               (default: the current time)",
    "      --replicates=filename  Write the distance matrix of every sample to this \n"
    "                               file, one after another",
    "  -q, --quiet                No per-pair log, matrix listings or progress line; \n"
    "                               errors only",
    "  -i, --index-dir=folder     Folder for clean texts, suffix arrays and other \n"
    "                               derived files (default: beside each input)",
    "      --blocks=K             Split the list into K blocks of about equal \n"
    "                               length, for tiles",
    "      --tile=I,J             Compute only the cells between blocks I and J (0 \n"
    "                               <= I <= J < K) into a tile file",
    "      --tile-output=filename Tile file to write (default: tile-I-J.tile)",
    "      --merge                The words are tile files: merge them into the \n"
    "                               whole matrices",
    "      --dry-run              Print the memory each tile needs at most, and \n"
    "                               stop",
    "  -M, --model=NAME           Distance reported: acs (default), raw (substituted \n"
    "                               share of homologous sites) or jc (Jukes-Cantor \n"
    "                               substitutions per site)",
    "      --fraction=filename    Write the matrix of the share of each sequence \n"
    "                               that is homologous to the other (aligned \n"
    "                               fraction)",
    "  -b, --bootstrap=N          Number of bootstrap replicates of the distance \n"
    "                               matrix in whole-sequence mode, written to \n"
    "                               --replicates (with --seed)",
    "      --extends=filename     The list extends that of this tile file of a \n"
    "                               whole run: compute only the cells of the \n"
    "                               sequences after it (with --tile-output, keep \n"
    "                               the longer list's tile)",
    nullptr,
};

namespace {

using Record = gengetopt_args_info;

const char* const short_options = "hVa:p:o:A:ns:S:P:CrdLm:t:qi:M:b:";

// Scanner values of the options that have no short form; above every character.
constexpr int kSeedOption = 256;
constexpr int kReplicatesOption = 257;
constexpr int kBlocksOption = 258;
constexpr int kTileOption = 259;
constexpr int kTileOutputOption = 260;
constexpr int kMergeOption = 261;
constexpr int kDryRunOption = 262;
constexpr int kFractionOption = 263;
constexpr int kExtendsOption = 264;

// clang-format off
const struct option long_options[] = {
    {"help",           0, nullptr, 'h'},
    {"version",        0, nullptr, 'V'},
    {"arg-file",       1, nullptr, 'a'},
    {"path",           1, nullptr, 'p'},
    {"output",         1, nullptr, 'o'},
    {"ACS-output",     1, nullptr, 'A'},
    {"no-overlap",     0, nullptr, 'n'},
    {"samples",        1, nullptr, 's'},
    {"sample-size",    1, nullptr, 'S'},
    {"portion",        1, nullptr, 'P'},
    {"clean-override", 0, nullptr, 'C'},
    {"both-strands",   0, nullptr, 'r'},
    {"dna-only",       0, nullptr, 'd'},
    {"long-labels",    0, nullptr, 'L'},
    {"memory",         1, nullptr, 'm'},
    {"threads",        1, nullptr, 't'},
    {"seed",           1, nullptr, kSeedOption},
    {"replicates",     1, nullptr, kReplicatesOption},
    {"quiet",          0, nullptr, 'q'},
    {"index-dir",      1, nullptr, 'i'},
    {"blocks",         1, nullptr, kBlocksOption},
    {"tile",           1, nullptr, kTileOption},
    {"tile-output",    1, nullptr, kTileOutputOption},
    {"merge",          0, nullptr, kMergeOption},
    {"dry-run",        0, nullptr, kDryRunOption},
    {"model",          1, nullptr, 'M'},
    {"fraction",       1, nullptr, kFractionOption},
    {"bootstrap",      1, nullptr, 'b'},
    {"extends",        1, nullptr, kExtendsOption},
    {nullptr,          0, nullptr, 0},
};
// clang-format on

// Integer: any int; Count: an int of at least 0; Positive: an int of at least 1; Seed:
// 0 .. 2^32 - 1; Size: bytes, with an optional K, M, G or T (powers of 1024), at least 1; Cell:
// two decimal ints "I,J" with 0 <= I <= J; Choice: a text among the option's values.
enum class Kind { Flag, Text, Integer, Real, Count, Positive, Seed, Size, Cell, Choice };

// One option of the table: its names, where the record keeps it, and its default. Member
// pointers that do not apply to the kind are null.
struct OptionField {
    int short_name;  // the scanner's value: a character, or a kind*Option code above 255
    const char* long_name;
    Kind kind;
    unsigned int Record::*given;
    const char* Record::*help;
    char* Record::*text;                         // value of a Text option
    char* Record::*orig;                         // as-typed argument of any option that takes one
    int Record::*integer;                        // value of an Integer or Count option
    float Record::*real;                         // value of a Real option
    const char* default_text;                    // initial value of a Text option; null means none
    unsigned int Record::*seed = nullptr;        // value of a Seed option
    unsigned long long Record::*size = nullptr;  // value of a Size option
    int Record::*second = nullptr;               // J of a Cell option, whose I is integer
    const char* const* choices = nullptr;        // values of a Choice option, null-terminated
};

const char* const model_choices[] = {"acs", "raw", "jc", nullptr};

// In the order of the option table; entry i has help line i.
const OptionField fields[] = {
    {'h', "help", Kind::Flag, &Record::help_given, &Record::help_help, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {'V', "version", Kind::Flag, &Record::version_given, &Record::version_help, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {'a', "arg-file", Kind::Text, &Record::arg_file_given, &Record::arg_file_help,
     &Record::arg_file_arg, &Record::arg_file_orig, nullptr, nullptr, nullptr},
    {'p', "path", Kind::Text, &Record::path_given, &Record::path_help, &Record::path_arg,
     &Record::path_orig, nullptr, nullptr, ""},
    {'o', "output", Kind::Text, &Record::output_given, &Record::output_help, &Record::output_arg,
     &Record::output_orig, nullptr, nullptr, "out.dist"},
    {'A', "ACS-output", Kind::Text, &Record::ACS_output_given, &Record::ACS_output_help,
     &Record::ACS_output_arg, &Record::ACS_output_orig, nullptr, nullptr, "out.acs"},
    {'n', "no-overlap", Kind::Flag, &Record::no_overlap_given, &Record::no_overlap_help, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {'s', "samples", Kind::Integer, &Record::samples_given, &Record::samples_help, nullptr,
     &Record::samples_orig, &Record::samples_arg, nullptr, nullptr},
    {'S', "sample-size", Kind::Integer, &Record::sample_size_given, &Record::sample_size_help,
     nullptr, &Record::sample_size_orig, &Record::sample_size_arg, nullptr, nullptr},
    {'P', "portion", Kind::Real, &Record::portion_given, &Record::portion_help, nullptr,
     &Record::portion_orig, nullptr, &Record::portion_arg, nullptr},
    {'C', "clean-override", Kind::Flag, &Record::clean_override_given, &Record::clean_override_help,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {'r', "both-strands", Kind::Flag, &Record::both_strands_given, &Record::both_strands_help,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {'d', "dna-only", Kind::Flag, &Record::dna_only_given, &Record::dna_only_help, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {'L', "long-labels", Kind::Flag, &Record::long_labels_given, &Record::long_labels_help, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {'m', "memory", Kind::Size, &Record::memory_given, &Record::memory_help, nullptr,
     &Record::memory_orig, nullptr, nullptr, nullptr, nullptr, &Record::memory_arg},
    {'t', "threads", Kind::Count, &Record::threads_given, &Record::threads_help, nullptr,
     &Record::threads_orig, &Record::threads_arg, nullptr, nullptr},
    {kSeedOption, "seed", Kind::Seed, &Record::seed_given, &Record::seed_help, nullptr,
     &Record::seed_orig, nullptr, nullptr, nullptr, &Record::seed_arg},
    {kReplicatesOption, "replicates", Kind::Text, &Record::replicates_given,
     &Record::replicates_help, &Record::replicates_arg, &Record::replicates_orig, nullptr, nullptr,
     nullptr},
    {'q', "quiet", Kind::Flag, &Record::quiet_given, &Record::quiet_help, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {'i', "index-dir", Kind::Text, &Record::index_dir_given, &Record::index_dir_help,
     &Record::index_dir_arg, &Record::index_dir_orig, nullptr, nullptr, nullptr},
    {kBlocksOption, "blocks", Kind::Positive, &Record::blocks_given, &Record::blocks_help, nullptr,
     &Record::blocks_orig, &Record::blocks_arg, nullptr, nullptr},
    {kTileOption, "tile", Kind::Cell, &Record::tile_given, &Record::tile_help, nullptr,
     &Record::tile_orig, &Record::tile_i_arg, nullptr, nullptr, nullptr, nullptr,
     &Record::tile_j_arg},
    {kTileOutputOption, "tile-output", Kind::Text, &Record::tile_output_given,
     &Record::tile_output_help, &Record::tile_output_arg, &Record::tile_output_orig, nullptr,
     nullptr, nullptr},
    {kMergeOption, "merge", Kind::Flag, &Record::merge_given, &Record::merge_help, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {kDryRunOption, "dry-run", Kind::Flag, &Record::dry_run_given, &Record::dry_run_help, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {'M', "model", Kind::Choice, &Record::model_given, &Record::model_help, &Record::model_arg,
     &Record::model_orig, nullptr, nullptr, "acs", nullptr, nullptr, nullptr, model_choices},
    {kFractionOption, "fraction", Kind::Text, &Record::fraction_given, &Record::fraction_help,
     &Record::fraction_arg, &Record::fraction_orig, nullptr, nullptr, nullptr},
    {'b', "bootstrap", Kind::Positive, &Record::bootstrap_given, &Record::bootstrap_help, nullptr,
     &Record::bootstrap_orig, &Record::bootstrap_arg, nullptr, nullptr},
    {kExtendsOption, "extends", Kind::Text, &Record::extends_given, &Record::extends_help,
     &Record::extends_arg, &Record::extends_orig, nullptr, nullptr, nullptr},
};

// Whether text is one of the values of a Choice option.
bool is_choice(const OptionField& field, const char* text) {
    for (const char* const* value = field.choices; *value != nullptr; ++value)
        if (std::strcmp(*value, text) == 0) return true;
    return false;
}

bool has_short_name(const OptionField& field) { return field.short_name <= UCHAR_MAX; }

const OptionField* find_field(int short_name) {
    for (const OptionField& field : fields) {
        if (field.short_name == short_name) return &field;
    }
    return nullptr;
}

// Heap copy released with free; a null text, or a failed allocation, gives null.
char* copy_text(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

void replace_text(char*& field, const char* text) {
    std::free(field);
    field = copy_text(text);
}

void release_inputs(Record* args) {
    for (unsigned int i = 0; i < args->inputs_num; ++i) std::free(args->inputs[i]);
    std::free(args->inputs);
    args->inputs = nullptr;
    args->inputs_num = 0;
}

void cmdline_parser_release(Record* args) {
    release_inputs(args);
    for (const OptionField& field : fields) {
        if (field.text != nullptr) {
            std::free(args->*field.text);
            args->*field.text = nullptr;
        }
        if (field.orig != nullptr) {
            std::free(args->*field.orig);
            args->*field.orig = nullptr;
        }
    }
    for (const OptionField& field : fields) args->*field.given = 0;
}

// Whether text, after leading white space, starts with a minus sign: strtoull would wrap it.
bool negative(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    return *text == '-';
}

// Multiplier of a --memory suffix; 0 for a text that is no suffix.
unsigned long long size_unit(const char* suffix) {
    if (suffix[0] == '\0') return 1;
    if (suffix[1] != '\0') return 0;
    switch (std::toupper(static_cast<unsigned char>(suffix[0]))) {
        case 'K':
            return 1ull << 10;
        case 'M':
            return 1ull << 20;
        case 'G':
            return 1ull << 30;
        case 'T':
            return 1ull << 40;
        default:
            return 0;
    }
}

// A decimal int of at least 0 written with digits only, at text; stop receives the end.
bool decimal_index(const char* text, char** stop, int* value) {
    if (!std::isdigit(static_cast<unsigned char>(*text))) {
        *stop = const_cast<char*>(text);
        return false;
    }
    errno = 0;
    const unsigned long number = std::strtoul(text, stop, 10);
    *value = static_cast<int>(number);
    return errno == 0 && number <= INT_MAX;
}

// Stores the converted value even when the text is not wholly a number in range; false then. A
// number beyond its option's range would otherwise wrap into some other value.
bool convert_number(const OptionField& field, const char* text, Record* args) {
    char* stop = nullptr;
    errno = 0;
    switch (field.kind) {
        case Kind::Integer:
        case Kind::Count:
        case Kind::Positive: {
            const long value = std::strtol(text, &stop, 0);
            args->*field.integer = static_cast<int>(value);
            const long lowest =
                field.kind == Kind::Integer ? INT_MIN : (field.kind == Kind::Count ? 0 : 1);
            // An empty --samples= counts as 0, as it always has; the options added since take
            // no number for none.
            const bool number = field.kind == Kind::Integer || stop != text;
            return number && *stop == '\0' && errno == 0 && value >= lowest && value <= INT_MAX;
        }
        case Kind::Cell: {
            if (!decimal_index(text, &stop, &(args->*field.integer)) || *stop != ',') return false;
            if (!decimal_index(stop + 1, &stop, &(args->*field.second))) return false;
            return *stop == '\0' && args->*field.integer <= args->*field.second;
        }
        case Kind::Seed: {
            const unsigned long long value = std::strtoull(text, &stop, 0);
            args->*field.seed = static_cast<unsigned int>(value);
            return stop != text && *stop == '\0' && errno == 0 && !negative(text) &&
                   value <= UINT_MAX;
        }
        case Kind::Size: {
            const unsigned long long value = std::strtoull(text, &stop, 10);
            const unsigned long long unit = stop == text ? 0 : size_unit(stop);
            const bool fits = unit != 0 && value <= ULLONG_MAX / unit;
            args->*field.size = fits ? value * unit : 0;
            return errno == 0 && !negative(text) && fits && value > 0;
        }
        default:
            args->*field.real = static_cast<float>(std::strtod(text, &stop));
            return *stop == '\0';
    }
}

// Keeps the words that are not options, in order, as the FASTA names given as arguments.
bool take_inputs(int argc, char** argv, int first, Record* args) {
    release_inputs(args);
    if (first >= argc) return true;
    const auto count = static_cast<std::size_t>(argc - first);
    args->inputs = static_cast<char**>(std::calloc(count, sizeof(char*)));
    if (args->inputs == nullptr) return false;
    for (std::size_t i = 0; i < count; ++i) {
        args->inputs[i] = copy_text(argv[first + static_cast<int>(i)]);
        if (args->inputs[i] == nullptr) return false;
        args->inputs_num = static_cast<unsigned int>(i + 1);
    }
    return true;
}

}  // namespace

int cmdline_parser_internal(int argc, char** argv, Record* args, int override, int initialize,
                            int check_required, const char* additional_error) {
    if (additional_error == nullptr) additional_error = "";
    // An empty argument vector has no invocation name; the package name stands in for it.
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : CMDLINE_PARSER_PACKAGE;

    if (initialize) cmdline_parser_init(args);
    // Remembers only which options this call has taken, to catch repeats.
    Record local;
    cmdline_parser_init(&local);

    // optind 0 makes glibc's scanner reinitialise completely, not just restart at argv[1].
    optarg = nullptr;
    optind = 0;
    opterr = 1;
    optopt = '?';

    int result = 0;
    for (;;) {
        int option_index = 0;
        // An empty vector holds no options, and the scanner would look past its end.
        const int c =
            argc > 0 ? getopt_long(argc, argv, short_options, long_options, &option_index) : -1;
        if (c == -1) break;
        if (c == 'h' || c == 'V') {
            if (c == 'h') {
                cmdline_parser_print_help();
            } else {
                cmdline_parser_print_version();
            }
            cmdline_parser_release(&local);
            // Help or version text that never reached its reader (a full disk) is no success.
            const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
            std::exit(written ? EXIT_SUCCESS : EXIT_FAILURE);
        }
        if (c == 0 || c == '?') {
            cmdline_parser_release(&local);
            return 1;
        }
        const OptionField* field = find_field(c);
        if (field == nullptr) {
            std::fprintf(stderr, "%s: option unknown: %c%s\n", CMDLINE_PARSER_PACKAGE, c,
                         additional_error);
            std::abort();
        }
        if (local.*field->given) {
            if (has_short_name(*field)) {
                std::fprintf(stderr, "%s: `--%s' (`-%c') option given more than once%s\n", program,
                             field->long_name, field->short_name, additional_error);
            } else {
                std::fprintf(stderr, "%s: `--%s' option given more than once%s\n", program,
                             field->long_name, additional_error);
            }
            cmdline_parser_release(&local);
            return 1;
        }
        if (args->*field->given && !override) continue;
        local.*field->given = 1;
        args->*field->given = 1;
        switch (field->kind) {
            case Kind::Flag:
                break;
            case Kind::Text:
                replace_text(args->*field->text, optarg);
                replace_text(args->*field->orig, optarg);
                break;
            case Kind::Choice:
                if (!is_choice(*field, optarg)) {
                    std::fprintf(stderr, "%s: invalid argument for option `--%s': %s\n", program,
                                 field->long_name, optarg);
                    cmdline_parser_release(&local);
                    return 1;
                }
                replace_text(args->*field->text, optarg);
                replace_text(args->*field->orig, optarg);
                break;
            default:
                if (!convert_number(*field, optarg, args)) {
                    std::fprintf(stderr, "%s: invalid numeric value: %s\n", program, optarg);
                    cmdline_parser_release(&local);
                    return 1;
                }
                replace_text(args->*field->orig, optarg);
                break;
        }
    }

    // J of a tile names a block, so it must be below the number of blocks once both are known.
    if (args->tile_given && args->blocks_given && args->tile_j_arg >= args->blocks_arg) {
        std::fprintf(stderr, "%s: invalid numeric value: %s\n", program, args->tile_orig);
        cmdline_parser_release(&local);
        return 1;
    }
    if (argc > 0 && !take_inputs(argc, argv, optind, args)) {
        cmdline_parser_release(&local);
        throw std::bad_alloc();
    }
    if (check_required && !args->arg_file_given && args->inputs_num == 0) {
        std::fprintf(stderr, "%s: '--arg-file' ('-a') option required%s\n", program,
                     additional_error);
        result = 1;
    }
    cmdline_parser_release(&local);
    return result;
}

int cmdline_parser(int argc, char** argv, gengetopt_args_info* args_info) {
    return cmdline_parser2(argc, argv, args_info, 0, 1, 1);
}

int cmdline_parser2(int argc, char** argv, gengetopt_args_info* args_info, int override,
                    int initialize, int check_required) {
    const int result = cmdline_parser_internal(argc, argv, args_info, override, initialize,
                                               check_required, nullptr);
    if (result == 1) {
        cmdline_parser_free(args_info);
        std::exit(EXIT_FAILURE);
    }
    return result;
}

void cmdline_parser_init(gengetopt_args_info* args_info) {
    for (std::size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
        const OptionField& field = fields[i];
        args_info->*field.given = 0;
        args_info->*field.help = gengetopt_args_info_help[i];
        if (field.text != nullptr) args_info->*field.text = copy_text(field.default_text);
        if (field.orig != nullptr) args_info->*field.orig = nullptr;
    }
    args_info->inputs = nullptr;
    args_info->inputs_num = 0;
}

void cmdline_parser_free(gengetopt_args_info* args_info) { cmdline_parser_release(args_info); }

int cmdline_parser_required(gengetopt_args_info* args_info, const char* prog_name) {
    if (args_info->arg_file_given || args_info->inputs_num > 0) return 0;
    std::fprintf(stderr, "%s: '--arg-file' ('-a') option required%s\n", prog_name, "");
    cmdline_parser_free(args_info);
    std::exit(EXIT_FAILURE);
}

int cmdline_parser_file_save(const char* filename, gengetopt_args_info* args_info) {
    std::FILE* file = std::fopen(filename, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot open file for writing: %s\n", CMDLINE_PARSER_PACKAGE,
                     filename);
        return 1;
    }
    for (const OptionField& field : fields) {
        if (!(args_info->*field.given)) continue;
        const char* typed = field.orig != nullptr ? args_info->*field.orig : nullptr;
        if (typed != nullptr) {
            std::fprintf(file, "%s=\"%s\"\n", field.long_name, typed);
        } else {
            std::fprintf(file, "%s\n", field.long_name);
        }
    }
    // A file that could be opened but not written (a full disk) must not count as saved.
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written ? 0 : 1;
}

void cmdline_parser_print_help(void) {
    cmdline_parser_print_version();
    if (std::strlen(gengetopt_args_info_purpose) > 0) {
        std::printf("\n%s\n", gengetopt_args_info_purpose);
    }
    std::printf("\n%s\n\n", gengetopt_args_info_usage);
    for (const char* const* line = gengetopt_args_info_help; *line != nullptr; ++line) {
        std::printf("%s\n", *line);
    }
    // The second way in, which takes no option of this table.
    std::printf("%s\n",
                "  dist [OPTIONS] FILE...     As first word: distances of genomes (dist --help)");
}

void cmdline_parser_print_version(void) {
    std::printf("%s %s\n", CMDLINE_PARSER_PACKAGE, CMDLINE_PARSER_VERSION);
}
