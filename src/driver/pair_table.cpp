/*
 * Writes the matrices as one line per ordered pair, handing each line to the sink that
 * WriteOutputLines supplies; three genomes give the header and six rows.
 */
#include "driver/pair_table.hpp"

#include <cmath>
#include <cstdint>

#include "driver/matrix_output.hpp"

const char* const kPairTableHeader = "genome_a\tgenome_b\tdistance\tacs_length\taligned_fraction\n";

void WritePairTable(const std::vector<std::string>& labels, const CMatrix<double>& distances,
                    const CMatrix<double>& acsLengths, const CMatrix<double>& fractions,
                    const char* fileName) {
    const std::uint32_t count = distances.Size();
    // A fractions matrix of another size counts as not given, and its column then holds NaN on
    // each row.
    const bool withFractions = fractions.Size() == count;
    WriteOutputLines(fileName, [&](const LineSink& write) {
        bool written = write(kPairTableHeader);
        // Both loops test written, so the first failed write ends them and its false is returned.
        for (std::uint32_t i = 0; i < count && written; ++i) {
            for (std::uint32_t j = 0; j < count && written; ++j) {
                if (i == j) continue;
                const double fraction = withFractions ? fractions[i][j] : std::nan("");
                written =
                    write(labels[i] + "\t" + labels[j] + "\t" + CellText(distances[i][j]) + "\t" +
                          CellText(acsLengths[i][j]) + "\t" + CellText(fraction) + "\n");
            }
        }
        return written;
    });
}
