// The splits of a tree, unrooted: each inner branch cuts the leaves in two, and two trees over
// the same leaves are as far apart as the splits found in one of them only (Robinson-Foulds).
#ifndef VELMOR_BENCH_SIM_SPLITS_HPP
#define VELMOR_BENCH_SIM_SPLITS_HPP

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "phylo_tree.hpp"

namespace sim {

// One side of a split as a bit set over the positions of a list of leaf names, always the
// side without the first name, so that both sides of a branch give one value.
using Split = std::vector<std::uint64_t>;

// The splits with at least two leaves on each side. names: the tree's leaf names in any order,
// each once; throws std::runtime_error when the tree's leaves are not exactly these names.
std::set<Split> NontrivialSplits(const Tree& tree, const std::vector<std::string>& names);

struct SplitDistance {
    int only_first = 0;     // splits of the first tree missing in the second
    int only_second = 0;    // splits of the second tree missing in the first
    double normalised = 0;  // (only_first + only_second) / (2 (n - 3)), 0 to 1 for binary trees
};

SplitDistance RobinsonFoulds(const std::set<Split>& first, const std::set<Split>& second,
                             std::size_t leaf_count);

// For each split seen in the trees, the share of them that have it (bootstrap support).
std::map<Split, double> SplitFrequencies(const std::vector<Tree>& trees,
                                         const std::vector<std::string>& names);

// The smaller side of the split as "{a,b,c}" (the side without the first name on a tie).
std::string SplitText(const Split& split, const std::vector<std::string>& names);

}  // namespace sim

#endif
