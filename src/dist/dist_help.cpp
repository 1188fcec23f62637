/*
 * Builds the two texts that velmor dist prints about itself, and returns them as strings, so that
 * printing and exit status are the caller's affair. The help is one fixed text; the version text
 * is put together on each call from the compiler's macros and from what the zlib and xxHash
 * libraries report. Neither function reads options or keeps state, so they can be called in any
 * order.
 */
#include "dist/dist_help.hpp"

#include <xxhash.h>
#include <zlib.h>

#include "cmdline/cmdline.h"

// The compiler joins the adjacent literals into one string, so each line must carry its own \n:
// one left out would run two lines together. The text repeats facts that the code holds elsewhere
// and must be changed with them: the option letters and names in dist_options.cpp, the seed's
// upper end 4294967295 tested there, and the 10 characters that dist_checks.cpp cuts labels to.
// Nothing ties them together at build time.
std::string DistHelpText() {
    return "Usage: velmor dist [OPTIONS] FILE...\n"
           "\n"
           "Distances between genomes by the Average Common Substring method: one FASTA file\n"
           "(plain or gzip, all its records) is one genome. The matrix goes to standard output,\n"
           "messages to standard error; nothing is written beside the inputs.\n"
           "\n"
           "  velmor dist *.fa > matrix.phy\n"
           "  velmor dist *.fa | quicktree -in m /dev/stdin > tree.nwk\n"
           "\n"
           "Defaults for genomes: both strands, A, C, G, T (U) only, --model jc, whole\n"
           "labels (relaxed PHYLIP). A FILE of - is standard input; a FASTA file named\n"
           "dist is given as ./dist.\n"
           "\n"
           "Options:\n"
           "  -o, --output=FILE     write the matrix to FILE instead of standard output\n"
           "  -a, --arg-file=FILE   also take the FASTA files listed in FILE, one name per\n"
           "                        word (- for standard input); may be repeated\n"
           "  -m, --model=NAME      jc: Jukes-Cantor substitutions per site (default);\n"
           "                        raw: substituted share of aligned sites; acs: the ACS\n"
           "                        distance (log2 of the other genome's length over the\n"
           "                        mean match length)\n"
           "      --format=FORMAT   phylip: square matrix (default); lower: its lower\n"
           "                        triangle; tsv: one line per ordered pair (genome_a,\n"
           "                        genome_b, distance, acs_length, aligned_fraction) after\n"
           "                        a header line\n"
           "  -t, --threads=N       threads at most (default 0: every CPU allowed)\n"
           "      --memory=SIZE     memory at most, as 800M or 16G (default: what is free)\n"
           "  -b, --bootstrap=N     N bootstrap replicate matrices, after the main matrix\n"
           "                        (or into --replicates)\n"
           "      --replicates=FILE write the replicate matrices to FILE\n"
           "      --seed=S          seed of the bootstrap, 0 to 4294967295 (default: the time)\n"
           "      --fraction=FILE   write the matrix of aligned fractions (the share of the\n"
           "                        row's genome aligned to the column's) to FILE\n"
           "      --truncate-names  labels cut to 10 characters, for PHYLIP's programs (cut\n"
           "                        labels that clash are made unique, with a warning)\n"
           "      --forward-only    search the forward strand of the other genome only\n"
           "      --all-letters     every letter matches, not only A, C, G, T and U (needs\n"
           "                        -m acs)\n"
           "      --index-dir=DIR   keep clean texts and suffix arrays in DIR and reuse them\n"
           "                        in later runs (default: none kept)\n"
           "      --state=DIR       keep the matrix at full precision in DIR; when DIR holds\n"
           "                        one, compute only the genomes listed after its genomes\n"
           "                        (same options, same files, in the same order first)\n"
           "  -q, --quiet           no progress line\n"
           "  -v, --verbose         the per-pair log, on standard error\n"
           "  -h, --help            print this help and exit\n"
           "  -V, --version         print the version and the build, and exit\n"
           "\n"
           "Refused before any work (status 1): files that are missing or folders; xz,\n"
           "bzip2 and zstd files; .gz files that are neither gzip nor text; FASTQ; GenBank\n"
           "and EMBL; files with NUL bytes; files without sequence letters; protein (fewer\n"
           "than 90% of the letters A, C, G, T, U or N); two files with one label.\n"
           "\n"
           "Exit status: 0 success, 1 input or usage to change, 2 a failure of the system\n"
           "(reading, writing, memory).\n";
}

std::string DistVersionText() {
    // Asked of the library by a call, not taken from the header's macro, so with a shared library
    // it is the version in use at run time. It is one number: major * 10000 + minor * 100 +
    // release.
    const unsigned xx = XXH_versionNumber();
    std::string compiler;
#if defined(__clang__)
    // Clang is asked first because it defines __GNUC__ as well; in the other order it would be
    // reported as GCC. The version macros are string literals, so they join with the name before
    // them at compile time.
    compiler = "clang " __clang_version__;
#elif defined(__GNUC__)
    compiler = "GCC " __VERSION__;
#else
    compiler = "unknown compiler";
#endif
    // The chain opens with a std::string so that each + joins text; two plain literals cannot be
    // added. An xxHash number of 803 comes out as 0.8.3: 803 / 10000 is 0, 803 / 100 % 100 is 8
    // and 803 % 100 is 3. zlibVersion() likewise reports the library in use at run time.
    return std::string("velmor ") + CMDLINE_PARSER_VERSION + "\nbuild: " + compiler + ", zlib " +
           zlibVersion() + ", xxHash " + std::to_string(xx / 10000) + "." +
           std::to_string(xx / 100 % 100) + "." + std::to_string(xx % 100) + "\n";
}
