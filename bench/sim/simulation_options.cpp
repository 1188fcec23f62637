// Command line of simulate_genomes: "--name value" pairs and a few flags after the folder.
#include "simulation_options.hpp"

#include <stdexcept>

namespace sim {
namespace {

// Parses the text with std::stod and accepts it when the parse used up the whole string, so "0.1x"
// is refused: three characters are read out of four. Number and Count take the option's name to
// put it in front of their messages.
double Number(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // A text that does not start with a number and a value beyond the range of double both
        // make stod throw. Zeroing the count sends them to the length test below, so they end in
        // the same message as trailing letters, with the option named.
        used = 0;
    }
    if (used != text.size()) throw std::invalid_argument(option + ": not a number: " + text);
    return value;
}

// Goes through Number, so exponent notation works: "1e6" gives 1000000. A fraction shows up in the
// round trip through size_t: 2.5 is cut to 2, which differs from 2.5, and is refused. The sign is
// tested first because casting a negative double to an unsigned type is undefined.
std::size_t Count(const std::string& option, const std::string& text) {
    const double value = Number(option, text);
    if (value < 0 || value != static_cast<double>(static_cast<std::size_t>(value))) {
        throw std::invalid_argument(option + ": not a count: " + text);
    }
    return static_cast<std::size_t>(value);
}

// Cuts at the first colon: "5000:7" gives length 5000 and 7 copies. A second colon stays in the
// copies part, where Number stops at it and refuses the text. Zero on either side is refused as
// well, so an element has at least one letter and one copy.
ElementKind ParseElement(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("--element LENGTH:COPIES");
    ElementKind kind;
    kind.length = Count("--element", text.substr(0, colon));
    kind.copies = static_cast<int>(Count("--element", text.substr(colon + 1)));
    if (kind.length == 0 || kind.copies < 1) throw std::invalid_argument("--element: empty");
    return kind;
}

}  // namespace

// The defaults in parentheses repeat the initialisers in SimulationOptions, and the sizes beside
// --elements repeat those pushed in ParseSimulationOptions. They are plain text, so a change there
// has to be made here too.
std::string SimulationUsage() {
    return "usage: simulate_genomes FOLDER [options]\n"
           "  --leaves N            genomes (8)\n"
           "  --length L            root length in letters (1000000)\n"
           "  --distance D          mean pairwise distance, substitutions per site (0.1)\n"
           "  --scale mean|max      D is the mean (default) or the largest pairwise distance\n"
           "  --shape random|balanced|caterpillar              tree topology (random)\n"
           "  --branch-lengths uniform|exponential|equal       before scaling (uniform 0.2-1.8)\n"
           "  --gc G                GC content of the root and of HKY (0.4)\n"
           "  --model hky|jc        substitution model (hky)\n"
           "  --kappa K             HKY transition/transversion rate ratio (2)\n"
           "  --indels R            indel events per substitution (0)\n"
           "  --indel-length M      mean indel length, geometric (4)\n"
           "  --gene-gamma A        rates vary between genes, gamma of shape A, mean 1 (off)\n"
           "  --gene-length G       gene length for --gene-gamma (1000)\n"
           "  --element LEN:COPIES  a multi-copy element (repeatable)\n"
           "  --elements            an rRNA-like 5000:7 and an IS-like 1300:10 element\n"
           "  --unrelated S         replace the share S of one genome by random sequence\n"
           "  --unrelated-block B   in blocks of B letters (10000)\n"
           "  --unrelated-genome N  the genome to change (the first)\n"
           "  --alignment           also write alignment.phy (PHYLIP, for seqboot and dnadist)\n"
           "  --seed S              (1)\n";
}

// Starts from the defaults of SimulationOptions, lets each option overwrite its field from left to
// right, and checks ranges once at the end. A single-valued option given twice keeps its last
// value, while --element and --elements add to one list.
SimulationOptions ParseSimulationOptions(int argc, char** argv) {
    // rfind with start 0 can match at the very beginning only, so this is a prefix test. It
    // catches a command line that begins with an option, which would otherwise become the folder's
    // name.
    if (argc < 2 || std::string(argv[1]).rfind("--", 0) == 0) {
        throw std::invalid_argument("the output folder comes first");
    }
    SimulationOptions options;
    options.folder = argv[1];
    for (int k = 2; k < argc; ++k) {
        const std::string option = argv[k];
        // The flags are handled before the test for a following value. They take none, so they may
        // stand last, and continue keeps the next argument from being swallowed.
        if (option == "--elements") {
            options.elements.push_back({5000, 7});
            options.elements.push_back({1300, 10});
            continue;
        }
        if (option == "--alignment") {
            options.write_alignment = true;
            continue;
        }
        if (k + 1 >= argc) throw std::invalid_argument(option + " needs a value");
        // Moves k onto the value, so the loop's own step then lands on the next option. The value
        // is taken whatever it looks like: in "--indels --seed 5" the text "--seed" becomes the
        // value of --indels, and Number refuses it.
        const std::string value = argv[++k];
        if (option == "--leaves") {
            options.leaves = static_cast<int>(Count(option, value));
        } else if (option == "--length") {
            options.length = Count(option, value);
        } else if (option == "--distance") {
            options.distance = Number(option, value);
        } else if (option == "--scale") {
            // The words are checked before the comparison sets the flag; without this a misspelt
            // "maximum" would quietly mean the mean.
            if (value != "mean" && value != "max") throw std::invalid_argument("--scale mean|max");
            options.scale_to_maximum = value == "max";
        } else if (option == "--shape") {
            if (value == "random") {
                options.shape = TreeShape::random;
            } else if (value == "balanced") {
                options.shape = TreeShape::balanced;
            } else if (value == "caterpillar") {
                options.shape = TreeShape::caterpillar;
            } else {
                throw std::invalid_argument("--shape random|balanced|caterpillar");
            }
        } else if (option == "--branch-lengths") {
            if (value == "uniform") {
                options.branch_lengths = BranchLengths::uniform;
            } else if (value == "exponential") {
                options.branch_lengths = BranchLengths::exponential;
            } else if (value == "equal") {
                options.branch_lengths = BranchLengths::equal;
            } else {
                throw std::invalid_argument("--branch-lengths uniform|exponential|equal");
            }
        } else if (option == "--gc") {
            options.gc = Number(option, value);
        } else if (option == "--model") {
            // Checked first for the same reason as --scale: anything other than "jc" would
            // otherwise select HKY.
            if (value != "hky" && value != "jc") throw std::invalid_argument("--model hky|jc");
            options.jukes_cantor = value == "jc";
        } else if (option == "--kappa") {
            options.kappa = Number(option, value);
        } else if (option == "--indels") {
            options.indel_rate = Number(option, value);
        } else if (option == "--indel-length") {
            options.indel_length = Number(option, value);
        } else if (option == "--gene-gamma") {
            options.gene_gamma_shape = Number(option, value);
        } else if (option == "--gene-length") {
            options.gene_length = Count(option, value);
        } else if (option == "--element") {
            options.elements.push_back(ParseElement(value));
        } else if (option == "--unrelated") {
            options.unrelated_share = Number(option, value);
        } else if (option == "--unrelated-block") {
            options.unrelated_block = Count(option, value);
        } else if (option == "--unrelated-genome") {
            options.unrelated_genome = value;
        } else if (option == "--seed") {
            // The seed does not go through Count, because a double holds whole numbers exactly
            // only up to 2^53. By that way 9007199254740993 would turn into 9007199254740992, and
            // two different seeds could give one set.
            std::size_t used = 0;
            try {
                options.seed = std::stoull(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != value.size()) throw std::invalid_argument("--seed: not a count: " + value);
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    // These checks wait until the loop is done, so they see the final values, defaults included,
    // and the order of the options does not matter.
    if (options.leaves < 2) throw std::invalid_argument("--leaves: 2 at least");
    if (options.length < 1000) throw std::invalid_argument("--length: 1000 at least");
    // Written as a negation so that nan, which stod accepts and for which every comparison is
    // false, is refused together with zero and negative values.
    if (!(options.distance > 0.0)) throw std::invalid_argument("--distance must be positive");
    if (options.gene_length == 0 || options.unrelated_block == 0) {
        throw std::invalid_argument("gene and block lengths must be positive");
    }
    // A share of 0 leaves the genome as it is, and 1 is excluded so that some of the related
    // sequence remains.
    if (options.unrelated_share < 0.0 || options.unrelated_share >= 1.0) {
        throw std::invalid_argument("--unrelated: a share in [0, 1)");
    }
    // An indel has at least one letter, so its mean length cannot lie below 1. A rate of 0 turns
    // indels off, and the length is checked even then.
    if (options.indel_rate < 0.0 || options.indel_length < 1.0) {
        throw std::invalid_argument("--indels must be >= 0 and --indel-length >= 1");
    }
    return options;
}

}  // namespace sim
