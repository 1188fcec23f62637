// Splits of a tree against a list of leaf names, and the Robinson-Foulds distance.
#include "splits.hpp"

#include <stdexcept>

namespace sim {
namespace {

// Leaf k is bit k % 64 of word k / 64: leaf 70 is bit 6 of word 1.
bool Has(const Split& split, std::size_t k) { return (split[k / 64] >> (k % 64)) & 1u; }

// Counts every set bit, so it equals the number of leaves only while the spare bits above the last
// leaf stay 0.
std::size_t CountOf(const Split& split) {
    std::size_t count = 0;
    for (std::uint64_t word : split) count += static_cast<std::size_t>(__builtin_popcountll(word));
    return count;
}

}  // namespace

// Gives each name a bit, builds the leaf set below each node from the leaves upward, checks the
// root's set against the list, and then turns each branch's set to the side without names[0]. The
// order of names fixes both bits and side, so splits can be compared only when they were made with
// the same list.
std::set<Split> NontrivialSplits(const Tree& tree, const std::vector<std::string>& names) {
    const std::size_t n = names.size();
    const std::size_t words = (n + 63) / 64;
    std::map<std::string, std::size_t> position;
    for (std::size_t k = 0; k < n; ++k) {
        if (!position.emplace(names[k], k).second) {
            throw std::runtime_error("leaf name twice in the list: " + names[k]);
        }
    }
    // Leaf sets below every node, children before parents.
    const std::vector<int> order = PreOrder(tree);
    // Indexed by node. Walking the preorder backwards means a child's set is complete before its
    // parent merges it.
    std::vector<Split> below(tree.nodes.size(), Split(words, 0));
    std::size_t leaves_seen = 0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const TreeNode& node = tree.nodes[*it];
        if (node.children.empty()) {
            const auto found = position.find(node.name);
            if (found == position.end()) throw std::runtime_error("unknown leaf " + node.name);
            if (Has(below[*it], found->second)) throw std::runtime_error("leaf twice " + node.name);
            below[*it][found->second / 64] |= std::uint64_t{1} << (found->second % 64);
            ++leaves_seen;
        }
        for (int child : node.children) {
            for (std::size_t w = 0; w < words; ++w) below[*it][w] |= below[child][w];
        }
    }
    // Both tests are needed. With names a, b, c and leaves a, a, b, three leaves are seen but only
    // two bits are set; with leaves a, b, b, c all three bits are set but four leaves are seen.
    if (leaves_seen != n || CountOf(below[tree.root]) != n) {
        throw std::runtime_error("the tree's leaves are not the names of the matrix");
    }
    std::set<Split> splits;
    for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
        if (static_cast<int>(node) == tree.root) continue;
        Split side = below[node];
        // With names a to e, the side {a,b} becomes {c,d,e}. Masking with the root's full set
        // clears the spare bits that ~ turns on; left set, they would spoil CountOf and make equal
        // splits differ.
        if (Has(side, 0)) {
            for (std::size_t w = 0; w < words; ++w) side[w] = ~side[w] & below[tree.root][w];
        }
        const std::size_t count = CountOf(side);
        // Leaf branches and sides with all but one leaf are in every tree and say nothing. The two
        // branches at a two-way root give the same side, and the set keeps it once.
        if (count >= 2 && count <= n - 2) splits.insert(side);
    }
    return splits;
}

SplitDistance RobinsonFoulds(const std::set<Split>& first, const std::set<Split>& second,
                             std::size_t leaf_count) {
    SplitDistance distance;
    for (const Split& split : first) distance.only_first += second.count(split) == 0;
    for (const Split& split : second) distance.only_second += first.count(split) == 0;
    // An unrooted binary tree of n leaves has n - 3 inner branches, so two trees differ by 2 (n -
    // 3) splits at most: 4 for five leaves. Up to three leaves there are no splits, and 1 avoids
    // dividing by zero.
    const double most = leaf_count > 3 ? 2.0 * static_cast<double>(leaf_count - 3) : 1.0;
    distance.normalised = (distance.only_first + distance.only_second) / most;
    return distance;
}

// NontrivialSplits returns a set, so a tree adds at most 1 to a split: one found in 3 of 4 trees
// ends at 0.75. With no trees the map is empty and nothing is divided.
std::map<Split, double> SplitFrequencies(const std::vector<Tree>& trees,
                                         const std::vector<std::string>& names) {
    std::map<Split, double> frequencies;
    for (const Tree& tree : trees) {
        for (const Split& split : NontrivialSplits(tree, names)) frequencies[split] += 1.0;
    }
    for (auto& entry : frequencies) entry.second /= static_cast<double>(trees.size());
    return frequencies;
}

std::string SplitText(const Split& split, const std::vector<std::string>& names) {
    const std::size_t n = names.size();
    // Chooses whether set or clear bits are printed. For {c,d,e} out of five, 6 > 5, so the clear
    // bits give "{a,b}".
    const bool inside = 2 * CountOf(split) <= n;
    std::string text = "{";
    for (std::size_t k = 0; k < n; ++k) {
        if (Has(split, k) == inside) {
            if (text.size() > 1) text += ',';
            text += names[k];
        }
    }
    return text + "}";
}

}  // namespace sim
