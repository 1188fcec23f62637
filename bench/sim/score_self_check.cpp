// The cases, each worked out by hand (the comment beside it shows how).
#include "score_self_check.hpp"

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "alignment_columns.hpp"
#include "matrix_score.hpp"
#include "newick.hpp"
#include "phylip_matrix.hpp"
#include "splits.hpp"
#include "substitution_model.hpp"

namespace sim {
namespace {

int g_failures = 0;

void Expect(bool ok, const std::string& what) {
    if (!ok) {
        std::cerr << "self-check failed: " << what << "\n";
        ++g_failures;
    }
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

Tree One(const std::string& newick) { return ParseNewickTrees(newick).at(0); }

std::vector<std::string> Names(const std::string& letters) {
    std::vector<std::string> names;
    for (char c : letters) names.emplace_back(1, c);
    return names;
}

void CheckRobinsonFoulds() {
    struct Case {
        const char* first;
        const char* second;
        const char* leaves;
        int only_first;
        int only_second;
        double normalised;
    };
    const Case cases[] = {
        // Splits {a,b} and {c,d} against {a,c} and {b,d}: none shared, 4 / (2 (5 - 3)).
        {"((a,b),(c,d),e);", "((a,c),(b,d),e);", "abcde", 2, 2, 1.0},
        // One tree rooted at a branch, at a leaf, and unrooted: the same splits.
        {"(((a,b),e),(c,d));", "((a,b),(c,d),e);", "abcde", 0, 0, 0.0},
        {"(a,(b,((c,d),e)));", "((c,d),e,(b,a));", "abcde", 0, 0, 0.0},
        // {a,b} {c,d} {e,f} against the caterpillar's {a,b} {a,b,c} {e,f}: one apart each way,
        // 2 / (2 (6 - 3)).
        {"((a,b),((c,d),(e,f)));", "(a,(b,(c,(d,(e,f)))));", "abcdef", 1, 1, 1.0 / 3.0},
        // A polytomy has fewer splits: {a,b} only, against {a,b} {c,d}.
        {"((a,b),c,d,e);", "((a,b),(c,d),e);", "abcde", 0, 1, 0.25},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> names = Names(c.leaves);
        const SplitDistance d =
            RobinsonFoulds(NontrivialSplits(One(c.first), names),
                           NontrivialSplits(One(c.second), names), names.size());
        Expect(d.only_first == c.only_first && d.only_second == c.only_second &&
                   Near(d.normalised, c.normalised),
               std::string("Robinson-Foulds of ") + c.first + " and " + c.second);
    }
    bool refused = false;
    try {
        NontrivialSplits(One("((a,b),(c,x));"), Names("abcd"));
    } catch (const std::runtime_error&) {
        refused = true;
    }
    Expect(refused, "a tree with a leaf the matrix does not have is refused");
}

void CheckNewickAndLengths() {
    // Comments, quoted labels, inner labels (supports) and line breaks; 0.1+0.2+0.3+0.4 = 1.
    const Tree quoted = One("((a:0.1,b:0.2)95:0.3,\n 'c d':0.4)[a comment];");
    Expect(Near(TotalLength(quoted), 1.0), "length of a tree with labels and comments");
    Expect(quoted.nodes[quoted.root].children.size() == 2 &&
               quoted.nodes[LeafNodes(quoted).back()].name == "c d",
           "quoted label");
    // Path a-c: 1 + 0.5 + 0.5 + 1 = 3; a-e: 1 + 0.5 + 3 = 4.5; total 1+2+0.5+1+1+0.5+3 = 9.
    const Tree tree = One("((a:1,b:2):0.5,(c:1,d:1):0.5,e:3);");
    Expect(Near(TotalLength(tree), 9.0), "total length");
    const std::vector<int> leaves = LeafNodes(tree);
    const auto paths = PathLengths(tree, leaves);
    Expect(Near(paths[0][2], 3.0) && Near(paths[0][4], 4.5) && Near(paths[2][3], 2.0),
           "path lengths");
    // What we write reads back with the same lengths.
    Expect(Near(TotalLength(One(WriteNewick(tree))), 9.0), "Newick written and read back");
    Expect(ParseNewickTrees("(a,b,c);\n(a,(b,c));\n").size() == 2, "two trees in one text");
}

void CheckMatrices() {
    // Strict labels run into the first number, relaxed labels, a row broken over two lines,
    // nan, then a second matrix in the same text.
    std::istringstream text(
        "3\n"
        "abcdefghij0 1.1 nan\n"
        "b_long_name_of_a_file 1.1 0\n"
        "     4\n"
        "c nan 4 0\n"
        "  2\n"
        "x 0 1\n"
        "y 1 0\n");
    DistanceMatrix tool;
    Expect(ReadPhylipMatrix(text, tool) && tool.Size() == 3 && tool.names[0] == "abcdefghij" &&
               tool.names[1] == "b_long_name_of_a_file" && Near(tool.At(1, 2), 4.0) &&
               std::isnan(tool.At(0, 2)),
           "PHYLIP matrix read");
    DistanceMatrix second;
    Expect(ReadPhylipMatrix(text, second) && second.Size() == 2 && !ReadPhylipMatrix(text, second),
           "second matrix of a text, then the end");

    DistanceMatrix truth;
    truth.names = tool.names;
    truth.cells = {0, 1, 2, 1, 0, 4, 2, 4, 0};
    // |1.1 - 1| / 1 = 0.1, nan against 2 counts 1, 4 against 4 is 0: (0.1 + 1 + 0) / 3.
    const MatrixError error = RelativeError(truth, tool);
    Expect(error.cells == 3 && error.failed == 1 && Near(error.mean_relative, 1.1 / 3.0),
           "relative error with a nan");
    const MatrixError row = RelativeError(truth, tool, "abcdefghij");  // (0.1 + 1) / 2
    Expect(row.cells == 2 && Near(row.mean_relative, 0.55), "relative error of one row");
    DistanceMatrix other = truth;
    other.At(0, 1) = other.At(1, 0) = 3.0;  // |1 - 3| / 2 = 1, others 0: 1 / 3
    Expect(Near(RelativeDifference(truth, other).mean_relative, 1.0 / 3.0), "relative difference");
    Expect(Near(MeanDistance(truth), 7.0 / 3.0), "mean distance");
    DistanceMatrix doubled = truth;
    for (double& cell : doubled.cells) cell = 2.0 * cell + 1.0;  // linear: r stays 1
    // A linear map of the cells gives 1. Pairs 1, 2, 4 against 3, 2, 4: deviations -4/3, -1/3, 5/3
    // and 0, -1, 1, so r = 2 / sqrt(14/3 * 2) = 0.654654.
    Expect(Near(Correlation(truth, doubled), 1.0) &&
               std::fabs(Correlation(truth, other) - 0.654654) < 1e-6,
           "correlation");

    std::ostringstream written;
    WritePhylipMatrix(written, truth);
    std::istringstream back(written.str());
    DistanceMatrix reread;
    Expect(ReadPhylipMatrix(back, reread) && reread.names == truth.names &&
               reread.cells == truth.cells,
           "matrix written and read back");
}

void CheckSimulatorPieces() {
    // Jukes-Cantor: P(same) = 1/4 + 3/4 exp(-4t/3).
    const BaseMatrix p = SubstitutionModel::JukesCantor().Transition(0.3);
    Expect(
        Near(p[1][1], 0.25 + 0.75 * std::exp(-0.4)) && Near(p[1][2], 0.25 - 0.25 * std::exp(-0.4)),
        "Jukes-Cantor transition matrix");
    // HKY rows sum to 1, the frequencies stay put, and the rate out of equilibrium is 1.
    const SubstitutionModel hky = SubstitutionModel::Hky(2.0, FrequenciesOfGc(0.4));
    const BaseMatrix q = hky.Transition(0.001);
    double leaving = 0.0;
    for (int i = 0; i < 4; ++i) {
        double row = 0.0;
        double column = 0.0;
        for (int j = 0; j < 4; ++j) {
            row += q[i][j];
            column += hky.Frequencies()[j] * q[j][i];
        }
        Expect(Near(row, 1.0) && Near(column, hky.Frequencies()[i]), "HKY rows and balance");
        leaving += hky.Frequencies()[i] * (1.0 - q[i][i]);
    }
    Expect(std::fabs(leaving / 0.001 - 1.0) < 1e-3, "HKY scaled to one substitution per unit");
    // Columns: inserting after 1 and at the start of 0,1,2 gives 4,0,1,3,2.
    AlignmentColumns columns({0, 0, 0});
    columns.Insert(1, 1, 0);
    columns.Insert(kNoColumn, 1, 0);
    Expect(columns.Ranks() == std::vector<std::uint32_t>({1, 2, 4, 3, 0}), "column order");
}

}  // namespace

int RunScoreSelfCheck() {
    g_failures = 0;
    CheckRobinsonFoulds();
    CheckNewickAndLengths();
    CheckMatrices();
    CheckSimulatorPieces();
    return g_failures;
}

}  // namespace sim
