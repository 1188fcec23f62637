// The walk down the tree, in preorder so that a parent is done before its children.
#include "evolve_along_tree.hpp"

#include "branch_evolution.hpp"

namespace sim {

std::vector<Lineage> EvolveAlongTree(const Tree& tree, const Root& root,
                                     const BranchProcess& process, AlignmentColumns& columns,
                                     RandomSource& random) {
    std::vector<Lineage> genomes(tree.nodes.size());
    // Children still waiting for a copy of each node's genome. The count is set when the node
    // itself is visited, so it must come before its children.
    std::vector<std::size_t> children_left(tree.nodes.size(), 0);
    genomes[tree.root] = root.lineage;
    for (int node : PreOrder(tree)) {
        children_left[node] = tree.nodes[node].children.size();
        if (node == tree.root) continue;
        const int parent = tree.nodes[node].parent;
        Lineage lineage;
        // The last child takes over the parent's genome and the others copy it, which limits how
        // many are held at once. On return, nodes with children therefore have empty lineages.
        if (--children_left[parent] == 0) {
            lineage = std::move(genomes[parent]);
            genomes[parent] = Lineage{};
        } else {
            lineage = genomes[parent];
        }
        const double t = tree.nodes[node].length;
        // Indels come first so that inserted letters also go through this branch's substitutions.
        ApplyIndels(lineage, process.indel_rate * t, process.indel_length,
                    process.model.Frequencies(), columns, random);
        std::vector<BaseMatrix> transition_by_gene;
        transition_by_gene.reserve(root.gene_rates.size());
        for (double rate : root.gene_rates) {
            transition_by_gene.push_back(process.model.Transition(rate * t));
        }
        Substitute(lineage, transition_by_gene, columns, random);
        // Runs last, to undo differences the substitutions made between copies. The column count
        // is read after the insertions so that it covers their columns.
        Homogenise(lineage, root.elements, columns.Count());
        genomes[node] = std::move(lineage);
    }
    return genomes;
}

}  // namespace sim
