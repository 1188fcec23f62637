// The true alignment of the leaves, from the columns their letters were given while they
// evolved, and the Jukes-Cantor distances it implies.
#ifndef VELMOR_BENCH_SIM_TRUE_ALIGNMENT_HPP
#define VELMOR_BENCH_SIM_TRUE_ALIGNMENT_HPP

#include <ostream>
#include <string>
#include <vector>

#include "alignment_columns.hpp"
#include "phylip_matrix.hpp"

namespace sim {

// rows[i]: the letters of leaves[i] in column order, '-' where it has none; columns that no
// leaf has are left out.
std::vector<std::string> AlignmentRows(const std::vector<Lineage>& leaves,
                                       const AlignmentColumns& columns);

// d = -3/4 ln(1 - 4/3 p), p the share of differing letters among the columns where both rows
// have one; inf where p >= 3/4 or no column is shared.
DistanceMatrix JukesCantorDistances(const std::vector<std::string>& rows,
                                    const std::vector<std::string>& names);

// PHYLIP alignment that seqboot and dnadist read with their defaults: "n m", then each name
// padded to 10 characters and its whole row on one line (interleaved with a single block).
void WritePhylipAlignment(std::ostream& out, const std::vector<std::string>& rows,
                          const std::vector<std::string>& names);

}  // namespace sim

#endif
