// The settings of one simulated set, as simulate_genomes takes them from its command line.
#ifndef VELMOR_BENCH_SIM_SIMULATION_OPTIONS_HPP
#define VELMOR_BENCH_SIM_SIMULATION_OPTIONS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "phylo_tree.hpp"
#include "root_genome.hpp"

namespace sim {

struct SimulationOptions {
    std::string folder;
    int leaves = 8;
    std::size_t length = 1000000;   // of the root, letters
    double distance = 0.1;          // substitutions per site: the mean (or the maximum) pair
    bool scale_to_maximum = false;  // scale so that the farthest pair is at `distance`
    TreeShape shape = TreeShape::random;
    BranchLengths branch_lengths = BranchLengths::uniform;
    double gc = 0.4;
    bool jukes_cantor = false;  // else HKY
    double kappa = 2.0;
    double indel_rate = 0.0;        // indel events per substitution
    double indel_length = 4.0;      // mean, geometric
    double gene_gamma_shape = 0.0;  // 0: every gene at rate 1
    std::size_t gene_length = 1000;
    std::vector<ElementKind> elements;
    double unrelated_share = 0.0;  // of one genome, replaced by random letters
    std::size_t unrelated_block = 10000;
    std::string unrelated_genome;  // default: the first leaf
    bool write_alignment = false;
    std::uint64_t seed = 1;
};

// The usage text.
std::string SimulationUsage();

// Throws std::invalid_argument with a message on a bad command line.
SimulationOptions ParseSimulationOptions(int argc, char** argv);

}  // namespace sim

#endif
