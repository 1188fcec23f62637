// The options of velmor dist, the front door for genomes: parsed and checked here, each value
// in range before anything is read, with messages of the front door's own.
#ifndef VELMOR_DIST_DIST_OPTIONS_HPP
#define VELMOR_DIST_DIST_OPTIONS_HPP

#include <string>
#include <vector>

#include "driver/run_settings.hpp"

struct DistOptions {
    std::vector<std::string> files;  // FASTA files as given, in order; "-" is standard input
    std::vector<std::string> lists;  // -a: files listing FASTA files; "-" is standard input
    std::string output = "-";        // -o: the matrix file; "-" is standard output
    std::string model = "jc";        // -m: acs, raw or jc
    MatrixFormat format = MatrixFormat::phylip;
    std::string threads;         // -t as typed (checked), empty for every CPU
    std::string memory;          // --memory as typed (checked), empty for what the machine has
    std::string seed;            // --seed as typed (checked), empty for the time of day
    std::string bootstrap;       // -b as typed (checked), empty for none
    std::string replicates;      // --replicates: the replicate matrices' file, empty for after the
                                 // main matrix on standard output
    std::string fraction;        // --fraction: the aligned-fraction matrix file, empty for none
    std::string indexDir;        // --index-dir: where derived files are kept, empty for none kept
    std::string state;           // --state: the folder of the kept matrix, empty for none kept
    bool quiet = false;          // -q: no progress line, no warnings
    bool verbose = false;        // -v: the per-pair log on standard error
    bool truncateNames = false;  // 10-character labels for PHYLIP's programs
    bool forwardOnly = false;    // B's reverse strand is not searched
    bool allLetters = false;     // every letter matches, not only A, C, G, T (U) and N ends one
    bool help = false;
    bool version = false;
};

// Parses argv[1..argc-1] (argv[1] is "dist"). A word that is no option, or any word after "--",
// is a FASTA file. Throws velmor::UsageFailure with the message (status 1) for an unknown option,
// a missing or bad value, or options that do not go together.
DistOptions ParseDistOptions(int argc, char** argv);

#endif
