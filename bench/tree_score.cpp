// Scores distance matrices and trees against the truth of a simulated set (bench/accuracy.sh,
// bench/bootstrap_accuracy.sh). Every command prints one line of plain fields for the scripts,
// except support, which prints a table.
//   tree_score self-check                  hand-made cases of everything below; fails if one fails
//   tree_score error TRUE.dist TOOL.dist [NAME]
//       mean relative error in %, pairs without a number in the tool, pairs scored
//       (NAME: only the pairs with that genome); a pair without a number counts as 100 %
//   tree_score compare A.dist B.dist       the same for two tools, relative to their mean, and
//                                          Pearson's correlation of their distances
//   tree_score mean MATRIX                 mean distance over the pairs
//   tree_score cell MATRIX NAME1 NAME2     one distance
//   tree_score symmetric MATRICES          every matrix of the file with both cells of a pair at
//                                          their mean, labels strict (PHYLIP neighbor reads them)
//   tree_score scale MATRIX FACTOR         the matrix with every cell times FACTOR, on stdout
//   tree_score tree TRUE.nwk TOOL.nwk [FACTOR]
//       normalised Robinson-Foulds distance (unrooted splits; RF / (2 (n - 3))), the true
//       splits the tool's tree lacks, the tool's splits the truth lacks, and the tool's tree
//       length (divided by FACTOR) over the true tree's. quicktree writes 5 decimals: a matrix
//       of small distances is scaled up for it and its tree's lengths scaled back here.
//   tree_score support TRUE.nwk LABEL=TREES...
//       for every split of the true tree, and every other split that one of the files of
//       replicate trees supports in at least 5 % of its trees: in the true tree or not, then the
//       share of the trees of each file that have it, in %
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/matrix_score.hpp"
#include "sim/newick.hpp"
#include "sim/phylip_matrix.hpp"
#include "sim/score_self_check.hpp"
#include "sim/splits.hpp"

namespace {

sim::DistanceMatrix ReadOne(const std::string& path) { return sim::ReadPhylipMatrices(path).at(0); }

sim::Tree ReadOneTree(const std::string& path) {
    std::vector<sim::Tree> trees = sim::ReadNewickFile(path);
    if (trees.empty()) throw std::runtime_error(path + ": no tree");
    return trees[0];
}

// Sorted, so that splits print their names in order.
std::vector<std::string> LeafNames(const sim::Tree& tree) {
    std::vector<std::string> names;
    for (int leaf : sim::LeafNodes(tree)) names.push_back(tree.nodes[leaf].name);
    std::sort(names.begin(), names.end());
    return names;
}

void PrintError(const sim::MatrixError& error) {
    std::printf("%.2f %zu %zu\n", 100.0 * error.mean_relative, error.failed, error.cells);
}

int Support(int argc, char** argv) {
    const sim::Tree truth = ReadOneTree(argv[2]);
    const std::vector<std::string> names = LeafNames(truth);
    const std::set<sim::Split> true_splits = sim::NontrivialSplits(truth, names);
    std::vector<std::string> labels;
    std::vector<std::map<sim::Split, double>> support;
    for (int k = 3; k < argc; ++k) {
        const std::string word = argv[k];
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos)
            throw std::invalid_argument("LABEL=TREES expected: " + word);
        labels.push_back(word.substr(0, equals));
        support.push_back(
            sim::SplitFrequencies(sim::ReadNewickFile(word.substr(equals + 1)), names));
    }
    // True splits first, then the others by their largest support.
    std::vector<std::pair<double, sim::Split>> rows;
    std::set<sim::Split> listed;
    for (const sim::Split& split : true_splits) {
        rows.emplace_back(2.0, split);
        listed.insert(split);
    }
    for (const auto& source : support) {
        for (const auto& entry : source) {
            if (entry.second < 0.05 || listed.count(entry.first)) continue;
            double most = 0.0;
            for (const auto& other : support) {
                const auto found = other.find(entry.first);
                if (found != other.end()) most = std::max(most, found->second);
            }
            rows.emplace_back(most, entry.first);
            listed.insert(entry.first);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("%-5s", "true");
    for (const std::string& label : labels) std::printf(" %10s", label.c_str());
    std::printf("  split\n");
    for (const auto& row : rows) {
        std::printf("%-5s", true_splits.count(row.second) ? "yes" : "no");
        for (const auto& source : support) {
            const auto found = source.find(row.second);
            std::printf(" %10.0f", found == source.end() ? 0.0 : 100.0 * found->second);
        }
        std::printf("  %s\n", sim::SplitText(row.second, names).c_str());
    }
    // Summary: mean support of the true splits; wrong splits above 50 % and 95 %.
    std::printf("\n%-28s", "");
    for (const std::string& label : labels) std::printf(" %10s", label.c_str());
    const char* lines[] = {"mean support of true splits", "wrong splits >= 50 %",
                           "wrong splits >= 95 %"};
    for (int line = 0; line < 3; ++line) {
        std::printf("\n%-28s", lines[line]);
        for (const auto& source : support) {
            double sum = 0.0;
            int count = 0;
            for (const auto& entry : source) {
                const bool is_true = true_splits.count(entry.first) > 0;
                if (line == 0 && is_true) sum += entry.second;
                if (line == 1 && !is_true && entry.second >= 0.5) ++count;
                if (line == 2 && !is_true && entry.second >= 0.95) ++count;
            }
            if (line == 0) {
                std::printf(" %9.1f%%", 100.0 * sum / static_cast<double>(true_splits.size()));
            } else {
                std::printf(" %10d", count);
            }
        }
    }
    std::printf("\n");
    return 0;
}

int Run(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "self-check" && argc == 2) {
        const int failures = sim::RunScoreSelfCheck();
        std::printf("tree_score self-check: %s\n", failures ? "FAILED" : "all cases right");
        return failures ? 1 : 0;
    }
    if (command == "error" && (argc == 4 || argc == 5)) {
        PrintError(
            sim::RelativeError(ReadOne(argv[2]), ReadOne(argv[3]), argc == 5 ? argv[4] : ""));
        return 0;
    }
    if (command == "compare" && argc == 4) {
        const sim::DistanceMatrix first = ReadOne(argv[2]);
        const sim::DistanceMatrix second = ReadOne(argv[3]);
        const sim::MatrixError difference = sim::RelativeDifference(first, second);
        std::printf("%.2f %zu %zu %.4f\n", 100.0 * difference.mean_relative, difference.failed,
                    difference.cells, sim::Correlation(first, second));
        return 0;
    }
    if (command == "mean" && argc == 3) {
        std::printf("%.6g\n", sim::MeanDistance(ReadOne(argv[2])));
        return 0;
    }
    if (command == "cell" && argc == 5) {
        std::printf("%.8g\n", sim::CellOf(ReadOne(argv[2]), argv[3], argv[4]));
        return 0;
    }
    if (command == "symmetric" && argc == 3) {
        for (sim::DistanceMatrix& matrix : sim::ReadPhylipMatrices(argv[2])) {
            for (std::size_t i = 0; i < matrix.Size(); ++i) {
                for (std::size_t j = i + 1; j < matrix.Size(); ++j) {
                    matrix.At(i, j) = matrix.At(j, i) = (matrix.At(i, j) + matrix.At(j, i)) / 2.0;
                }
            }
            sim::WritePhylipMatrix(std::cout, matrix);
        }
        return 0;
    }
    if (command == "scale" && argc == 4) {
        sim::DistanceMatrix matrix = ReadOne(argv[2]);
        const double factor = std::stod(argv[3]);
        for (double& cell : matrix.cells) cell *= factor;
        sim::WritePhylipMatrix(std::cout, matrix);
        return 0;
    }
    if (command == "tree" && (argc == 4 || argc == 5)) {
        const double factor = argc == 5 ? std::stod(argv[4]) : 1.0;
        const sim::Tree truth = ReadOneTree(argv[2]);
        const sim::Tree tool = ReadOneTree(argv[3]);
        const std::vector<std::string> names = LeafNames(truth);
        const sim::SplitDistance d = sim::RobinsonFoulds(
            sim::NontrivialSplits(truth, names), sim::NontrivialSplits(tool, names), names.size());
        std::printf("%.3f %d %d %.3f\n", d.normalised, d.only_first, d.only_second,
                    sim::TotalLength(tool) / factor / sim::TotalLength(truth));
        return 0;
    }
    if (command == "support" && argc >= 4) return Support(argc, argv);
    std::cerr << "usage: tree_score self-check | error TRUE TOOL [NAME] | compare A B |\n"
                 "       mean M | cell M NAME1 NAME2 | symmetric M | scale M FACTOR | tree "
                 "TRUE.nwk TOOL.nwk "
                 "[FACTOR] |\n"
                 "       support TRUE.nwk LABEL=TREES...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "tree_score: " << error.what() << "\n";
        return 1;
    }
}
