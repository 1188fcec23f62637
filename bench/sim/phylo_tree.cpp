// Tree shapes, branch lengths and path lengths between leaves.
#include "phylo_tree.hpp"

#include <stdexcept>

namespace sim {
namespace {

// Nodes are only ever appended while a tree is built, so the returned index stays valid.
int AddNode(Tree& tree, const std::string& name) {
    tree.nodes.push_back(TreeNode{});
    tree.nodes.back().name = name;
    return static_cast<int>(tree.nodes.size()) - 1;
}

// Both arguments must be tops of subtrees that have no parent yet. Branch lengths stay 0 until
// DrawBranchLengths.
int Join(Tree& tree, int left, int right) {
    const int node = AddNode(tree, "");
    tree.nodes[node].children = {left, right};
    tree.nodes[left].parent = node;
    tree.nodes[right].parent = node;
    return node;
}

// Joins leaves [first, last) into a balanced subtree; returns its root.
int BalancedSubtree(Tree& tree, int first, int last) {
    if (last - first == 1) return first;
    // An odd leaf goes to the right half: leaves [0, 5) split into [0, 2) and [2, 5). The range
    // must not be empty, or the recursion would not end.
    const int middle = first + (last - first) / 2;
    return Join(tree, BalancedSubtree(tree, first, middle), BalancedSubtree(tree, middle, last));
}

}  // namespace

// The leaves are added first, which makes leaf k node k; the n - 1 joins then append the inner
// nodes, 2n - 1 nodes in all.
Tree MakeTree(TreeShape shape, const std::vector<std::string>& leaf_names, RandomSource& random) {
    const int n = static_cast<int>(leaf_names.size());
    if (n < 2) throw std::invalid_argument("a tree needs two leaves at least");
    Tree tree;
    for (const std::string& name : leaf_names) AddNode(tree, name);
    switch (shape) {
        case TreeShape::random: {
            // The tops of the subtrees still to be joined, at first the leaves themselves.
            std::vector<int> lineages(n);
            for (int k = 0; k < n; ++k) lineages[k] = k;
            while (lineages.size() > 1) {
                const std::size_t a = random.Below(lineages.size());
                // Moving the pick to the back and popping it means the second draw cannot choose
                // the same lineage again.
                std::swap(lineages[a], lineages.back());
                const int left = lineages.back();
                lineages.pop_back();
                const std::size_t b = random.Below(lineages.size());
                // The joined subtree takes the place of its right part, so the list shrinks by one
                // each round until the root is left.
                lineages[b] = Join(tree, left, lineages[b]);
            }
            tree.root = lineages[0];
            break;
        }
        case TreeShape::balanced:
            tree.root = BalancedSubtree(tree, 0, n);
            break;
        case TreeShape::caterpillar: {
            int top = 0;
            // Four leaves give (((0,1),2),3).
            for (int k = 1; k < n; ++k) top = Join(tree, top, k);
            tree.root = top;
            break;
        }
    }
    return tree;
}

// Goes by node index with one draw for each branch, so the lengths depend on how the nodes are
// numbered. Each kind has mean 1, so a later ScaleBranchLengths by f makes f the expected branch
// length.
void DrawBranchLengths(Tree& tree, BranchLengths kind, RandomSource& random) {
    for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
        double& length = tree.nodes[k].length;
        if (static_cast<int>(k) == tree.root) {
            length = 0.0;
        } else if (kind == BranchLengths::uniform) {
            length = 0.2 + 1.6 * random.Uniform();
        } else if (kind == BranchLengths::exponential) {
            length = random.Exponential();
        } else {
            length = 1.0;
        }
    }
}

void ScaleBranchLengths(Tree& tree, double factor) {
    for (TreeNode& node : tree.nodes) node.length *= factor;
}

double TotalLength(const Tree& tree) {
    double total = 0.0;
    for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
        // The root is skipped because a tree read from Newick text may carry a length there, which
        // is no branch between nodes.
        if (static_cast<int>(k) != tree.root) total += tree.nodes[k].length;
    }
    return total;
}

// An explicit stack instead of recursion, so a deep caterpillar does not use up the call stack.
std::vector<int> PreOrder(const Tree& tree) {
    std::vector<int> order;
    std::vector<int> stack = {tree.root};
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        order.push_back(node);
        const std::vector<int>& children = tree.nodes[node].children;
        // Pushed in reverse, so the first child is popped first and the walk runs left to right.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            stack.push_back(*child);
        }
    }
    return order;
}

std::vector<int> LeafNodes(const Tree& tree) {
    std::vector<int> leaves;
    for (int node : PreOrder(tree)) {
        if (tree.nodes[node].children.empty()) leaves.push_back(node);
    }
    return leaves;
}

std::vector<std::vector<double>> PathLengths(const Tree& tree, const std::vector<int>& leaves) {
    // Depth from the root and the path to the root of each leaf; the distance of two leaves is
    // the sum of their depths less twice the depth of their lowest common ancestor.
    const std::vector<int> order = PreOrder(tree);
    // Filled in pre-order, as each depth builds on that of the parent. The root stays at 0
    // whatever length it carries.
    std::vector<double> depth(tree.nodes.size(), 0.0);
    for (int node : order) {
        if (node != tree.root)
            depth[node] = depth[tree.nodes[node].parent] + tree.nodes[node].length;
    }
    const std::size_t n = leaves.size();
    std::vector<std::vector<double>> distances(n, std::vector<double>(n, 0.0));
    // mark[v] is the last i whose path to the root passed through v, so the marks need no clearing
    // between leaves.
    std::vector<int> mark(tree.nodes.size(), -1);
    for (std::size_t i = 0; i < n; ++i) {
        for (int node = leaves[i]; node != -1; node = tree.nodes[node].parent) {
            mark[node] = static_cast<int>(i);
        }
        for (std::size_t j = 0; j < n; ++j) {
            // Climbs from leaf j to the first node on the path of leaf i; the root is marked each
            // round, so the climb ends there at the latest.
            int ancestor = leaves[j];
            while (mark[ancestor] != static_cast<int>(i)) ancestor = tree.nodes[ancestor].parent;
            // Depths 3 and 4 with the ancestor at depth 1 give 3 + 4 - 2 = 5. For i = j the
            // ancestor is the leaf itself and the result is 0.
            distances[i][j] = depth[leaves[i]] + depth[leaves[j]] - 2.0 * depth[ancestor];
        }
    }
    return distances;
}

}  // namespace sim
