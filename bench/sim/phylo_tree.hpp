// Trees of the benchmarks: the true tree a set is simulated along, and the trees read back from
// the tree programs. Nodes live in one vector and refer to each other by index; branch lengths
// are in substitutions per site.
#ifndef VELMOR_BENCH_SIM_PHYLO_TREE_HPP
#define VELMOR_BENCH_SIM_PHYLO_TREE_HPP

#include <string>
#include <vector>

#include "random_source.hpp"

namespace sim {

struct TreeNode {
    int parent = -1;            // -1 at the root
    std::vector<int> children;  // empty at a leaf
    double length = 0.0;        // of the branch to the parent (0 at the root)
    std::string name;           // a leaf's name; an inner node's label (such as a support)
};

struct Tree {
    std::vector<TreeNode> nodes;
    int root = -1;
};

enum class TreeShape { random, balanced, caterpillar };
enum class BranchLengths { uniform, exponential, equal };

// A rooted binary tree over the given leaf names (leaf k is node k). random: two random
// lineages joined at a time (Yule-Harding topologies); balanced: halves split recursively;
// caterpillar: each leaf joins the tree of the ones before it.
Tree MakeTree(TreeShape shape, const std::vector<std::string>& leaf_names, RandomSource& random);

// Draws every branch length: uniform in [0.2, 1.8] (no branch without signal, none
// dominating), exponential of mean 1, or all 1.
void DrawBranchLengths(Tree& tree, BranchLengths kind, RandomSource& random);

void ScaleBranchLengths(Tree& tree, double factor);

// The sum of all branch lengths: the same for a rooted tree and for it unrooted.
double TotalLength(const Tree& tree);

// The leaf nodes, in the order of a depth-first walk from the root.
std::vector<int> LeafNodes(const Tree& tree);

// The nodes with every parent before its children.
std::vector<int> PreOrder(const Tree& tree);

// distances[i][j]: the length of the path between leaves[i] and leaves[j].
std::vector<std::vector<double>> PathLengths(const Tree& tree, const std::vector<int>& leaves);

}  // namespace sim

#endif
