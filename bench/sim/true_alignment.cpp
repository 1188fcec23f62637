// Alignment rows, their distances and their PHYLIP text.
#include "true_alignment.hpp"

#include <cmath>
#include <limits>

namespace sim {

// Starts from rows full of gaps and puts each letter at the rank of its column, so letters that
// share a column line up across leaves. Columns that no leaf has a letter in are then cut out.
std::vector<std::string> AlignmentRows(const std::vector<Lineage>& leaves,
                                       const AlignmentColumns& columns) {
    const std::vector<std::uint32_t> rank = columns.Ranks();
    std::vector<std::string> rows(leaves.size(), std::string(columns.Count(), '-'));
    std::vector<bool> used(columns.Count(), false);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        for (std::size_t k = 0; k < leaves[i].bases.size(); ++k) {
            const std::uint32_t place = rank[leaves[i].columns[k]];
            rows[i][place] = leaves[i].bases[k];
            used[place] = true;
        }
    }
    for (std::string& row : rows) {
        // Compacts in place: kept never runs ahead of c, so no letter is overwritten before it is
        // read. All rows use the same marks and stay equally long.
        std::size_t kept = 0;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (used[c]) row[kept++] = row[c];
        }
        row.resize(kept);
    }
    return rows;
}

// Compares each pair over the columns where both have a letter, and fills both halves of the
// matrix. The rows must be equally long, since the length of row i bounds the reading of row j.
DistanceMatrix JukesCantorDistances(const std::vector<std::string>& rows,
                                    const std::vector<std::string>& names) {
    DistanceMatrix matrix;
    matrix.names = names;
    const std::size_t n = rows.size();
    matrix.cells.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            std::size_t shared = 0;
            std::size_t differing = 0;
            for (std::size_t c = 0; c < rows[i].size(); ++c) {
                const char a = rows[i][c];
                const char b = rows[j][c];
                if (a == '-' || b == '-') continue;
                ++shared;
                differing += a != b;
            }
            // A pair with no shared column counts as wholly different and so gets an infinite
            // distance.
            const double p = shared ? static_cast<double>(differing) / shared : 1.0;
            // With 3 of 10 letters differing, p = 0.3 and d = -0.75 ln 0.6 = 0.383. From p = 0.75
            // on the logarithm's argument is no longer positive, so the distance is set to
            // infinity.
            const double d = p < 0.75 ? -0.75 * std::log(1.0 - 4.0 * p / 3.0)
                                      : std::numeric_limits<double>::infinity();
            matrix.At(i, j) = d;
            matrix.At(j, i) = d;
        }
    }
    return matrix;
}

// Writes a row per line after the header, and needs a name for each row.
void WritePhylipAlignment(std::ostream& out, const std::vector<std::string>& rows,
                          const std::vector<std::string>& names) {
    out << rows.size() << " " << (rows.empty() ? 0 : rows[0].size()) << "\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string name = names[i];
        // The name field is ten characters wide with no separator after it: shorter names are
        // padded and longer ones cut.
        name.resize(10, ' ');
        out << name << rows[i] << "\n";
    }
}

}  // namespace sim
