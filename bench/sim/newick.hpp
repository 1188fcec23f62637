// Newick text of trees: written for the true tree, read for the true tree and for the trees of
// quicktree, PHYLIP neighbor and consense (several trees in one file, inner labels, comments in
// brackets, quoted labels, line breaks anywhere between tokens).
#ifndef VELMOR_BENCH_SIM_NEWICK_HPP
#define VELMOR_BENCH_SIM_NEWICK_HPP

#include <istream>
#include <string>
#include <vector>

#include "phylo_tree.hpp"

namespace sim {

// The tree as one line ending in ";", branch lengths with 10 significant digits.
std::string WriteNewick(const Tree& tree);

// Every tree of the text, in order; throws std::runtime_error on malformed text.
std::vector<Tree> ParseNewickTrees(const std::string& text);
std::vector<Tree> ReadNewickFile(const std::string& path);

}  // namespace sim

#endif
