// Evolves the root genome down every branch of the tree and returns the genomes at the leaves.
#ifndef VELMOR_BENCH_SIM_EVOLVE_ALONG_TREE_HPP
#define VELMOR_BENCH_SIM_EVOLVE_ALONG_TREE_HPP

#include <vector>

#include "alignment_columns.hpp"
#include "phylo_tree.hpp"
#include "random_source.hpp"
#include "root_genome.hpp"
#include "substitution_model.hpp"

namespace sim {

struct BranchProcess {
    SubstitutionModel model;
    double indel_rate = 0.0;    // indel events per substitution
    double indel_length = 4.0;  // mean
};

// result[k]: the genome of tree node k for every leaf k (other entries empty). Each branch:
// indels, then substitutions at the rate of each letter's gene, then the element copies made
// alike again. A parent's genome is freed once its children have theirs.
std::vector<Lineage> EvolveAlongTree(const Tree& tree, const Root& root,
                                     const BranchProcess& process, AlignmentColumns& columns,
                                     RandomSource& random);

}  // namespace sim

#endif
