// Command-line options of Velmor: the options record, its texts and the parser entry points.
// The parser prints its own diagnostics and ends the process on any option error, so callers
// only ever see a fully parsed record.
#ifndef VELMOR_CMDLINE_CMDLINE_H
#define VELMOR_CMDLINE_CMDLINE_H

#define CMDLINE_PARSER_PACKAGE "Velmor"
// The version is the project's (CMakeLists.txt), given to the build as VELMOR_VERSION.
#define CMDLINE_PARSER_VERSION VELMOR_VERSION

// Values, as-typed texts, help lines and presence counters of every option. A counter is 1 once
// its option was taken; readers test it before the value. The *_arg and *_orig strings are heap
// copies owned by the record and released by cmdline_parser_free.
struct gengetopt_args_info {
    const char* help_help;            // help line of --help
    const char* version_help;         // help line of --version
    char* arg_file_arg;               // argument file listing the sequence files
    char* arg_file_orig;              // --arg-file as typed
    const char* arg_file_help;        // help line of --arg-file
    char* path_arg;                   // prefix put before the argument file and every entry
    char* path_orig;                  // --path as typed
    const char* path_help;            // help line of --path
    char* output_arg;                 // distance matrix file (default "out.dist")
    char* output_orig;                // --output as typed
    const char* output_help;          // help line of --output
    char* ACS_output_arg;             // ACS-length matrix file (default "out.acs")
    char* ACS_output_orig;            // --ACS-output as typed
    const char* ACS_output_help;      // help line of --ACS-output
    const char* no_overlap_help;      // help line of --no-overlap
    int samples_arg;                  // number of random windows per pair
    char* samples_orig;               // --samples as typed
    const char* samples_help;         // help line of --samples
    int sample_size_arg;              // window length in bytes of clean text
    char* sample_size_orig;           // --sample-size as typed
    const char* sample_size_help;     // help line of --sample-size
    float portion_arg;                // window length as a fraction of A's clean text
    char* portion_orig;               // --portion as typed
    const char* portion_help;         // help line of --portion
    const char* clean_override_help;  // help line of --clean-override
    const char* both_strands_help;    // help line of --both-strands
    const char* dna_only_help;        // help line of --dna-only
    const char* long_labels_help;     // help line of --long-labels
    unsigned long long memory_arg;    // memory budget in bytes
    char* memory_orig;                // --memory as typed
    const char* memory_help;          // help line of --memory
    int threads_arg;                  // most threads of any stage; 0 means every allowed CPU
    char* threads_orig;               // --threads as typed
    const char* threads_help;         // help line of --threads
    unsigned int seed_arg;            // run seed of the sampling windows
    char* seed_orig;                  // --seed as typed
    const char* seed_help;            // help line of --seed
    char* replicates_arg;             // file for the distance matrix of every sample
    char* replicates_orig;            // --replicates as typed
    const char* replicates_help;      // help line of --replicates
    const char* quiet_help;           // help line of --quiet
    char* index_dir_arg;              // folder of the derived files
    char* index_dir_orig;             // --index-dir as typed
    const char* index_dir_help;       // help line of --index-dir
    int blocks_arg;                   // number of blocks the list is split into for tiles
    char* blocks_orig;                // --blocks as typed
    const char* blocks_help;          // help line of --blocks
    int tile_i_arg;                   // block of the tile's rows (I of --tile=I,J)
    int tile_j_arg;                   // block of the tile's columns (J of --tile=I,J), I <= J
    char* tile_orig;                  // --tile as typed
    const char* tile_help;            // help line of --tile
    char* tile_output_arg;            // tile file to write
    char* tile_output_orig;           // --tile-output as typed
    const char* tile_output_help;     // help line of --tile-output
    const char* merge_help;           // help line of --merge
    const char* dry_run_help;         // help line of --dry-run
    char* model_arg;                  // distance reported: "acs", "raw" or "jc" (default "acs")
    char* model_orig;                 // --model as typed
    const char* model_help;           // help line of --model
    char* fraction_arg;               // file for the aligned fraction matrix
    char* fraction_orig;              // --fraction as typed
    const char* fraction_help;        // help line of --fraction
    int bootstrap_arg;                // bootstrap replicates of whole-sequence mode
    char* bootstrap_orig;             // --bootstrap as typed
    const char* bootstrap_help;       // help line of --bootstrap
    char* extends_arg;                // tile file of the whole run whose list this one extends
    char* extends_orig;               // --extends as typed
    const char* extends_help;         // help line of --extends

    unsigned int help_given;            // --help seen
    unsigned int version_given;         // --version seen
    unsigned int arg_file_given;        // --arg-file seen
    unsigned int path_given;            // --path seen
    unsigned int output_given;          // --output seen
    unsigned int ACS_output_given;      // --ACS-output seen
    unsigned int no_overlap_given;      // --no-overlap seen: non-overlapping mode
    unsigned int samples_given;         // --samples seen
    unsigned int sample_size_given;     // --sample-size seen
    unsigned int portion_given;         // --portion seen
    unsigned int clean_override_given;  // --clean-override seen: clean files are used as they are
    unsigned int both_strands_given;    // --both-strands seen: B's reverse strand is searched too
    unsigned int dna_only_given;        // --dna-only seen: only A, C, G, T and U match and count
    unsigned int long_labels_given;     // --long-labels seen: whole labels in the matrix files
    unsigned int memory_given;          // --memory seen
    unsigned int threads_given;         // --threads seen
    unsigned int seed_given;            // --seed seen
    unsigned int replicates_given;      // --replicates seen
    unsigned int quiet_given;           // --quiet seen: failures only on the console
    unsigned int index_dir_given;       // --index-dir seen
    unsigned int blocks_given;          // --blocks seen
    unsigned int tile_given;            // --tile seen
    unsigned int tile_output_given;     // --tile-output seen
    unsigned int merge_given;           // --merge seen: the words are tile files
    unsigned int dry_run_given;         // --dry-run seen: memory estimates only
    unsigned int model_given;           // --model seen
    unsigned int fraction_given;        // --fraction seen
    unsigned int bootstrap_given;       // --bootstrap seen
    unsigned int extends_given;         // --extends seen: only the cells of new sequences

    char** inputs;            // words that are not options (FASTA names), owned, in order
    unsigned int inputs_num;  // number of entries of inputs
};

extern const char* gengetopt_args_info_purpose;  // two-line purpose shown in the help text
extern const char* gengetopt_args_info_usage;    // "Usage: ..." line of the help text
extern const char* gengetopt_args_info_help[];   // one help line per option, then a null entry

// Initialises *args_info and fills it from argv[0..argc-1]; argv may be permuted. Returns 0. On
// --help or --version prints and exits with status 0; on any option error (including a missing
// --arg-file when no FASTA name is given as a word) prints a diagnostic on stderr, releases
// *args_info and exits with status 1. A number that does not fit its option's range is an
// invalid value like one that is not a number; so is a --tile whose J is not below --blocks, and
// a --model that names no model.
int cmdline_parser(int argc, char** argv, struct gengetopt_args_info* args_info);
// As cmdline_parser, with control over the flags: override lets this command line replace values
// already in *args_info, initialize resets it first, check_required demands --arg-file or a word.
int cmdline_parser2(int argc, char** argv, struct gengetopt_args_info* args_info, int override,
                    int initialize, int check_required);
// Writes one line per option taken (long name, and its as-typed argument) to filename. Returns 0,
// or 1 when the file cannot be opened (with a diagnostic on stderr) or written.
int cmdline_parser_file_save(const char* filename, struct gengetopt_args_info* args_info);
void cmdline_parser_print_help(void);     // version, purpose, usage and help lines on stdout
void cmdline_parser_print_version(void);  // "Velmor VERSION" on stdout
// Defaults: counters 0, path "", output "out.dist", ACS output "out.acs", model "acs", other
// strings null.
// Owned strings already in *args_info are not released: call it on a fresh or freed record.
void cmdline_parser_init(struct gengetopt_args_info* args_info);
// Releases every owned string (leaving it null) and zeroes the counters; safe to call twice.
void cmdline_parser_free(struct gengetopt_args_info* args_info);
// Returns 0 when --arg-file was taken or a FASTA name given as a word; otherwise prints the
// required-option diagnostic naming prog_name, releases *args_info and exits with status 1.
int cmdline_parser_required(struct gengetopt_args_info* args_info, const char* prog_name);

#endif
