// What happens to a genome along one branch of the tree, and to one leaf afterwards: indels,
// substitutions (each letter at the rate of its gene), multi-copy elements kept alike, and a
// share of a genome replaced by unrelated sequence.
#ifndef VELMOR_BENCH_SIM_BRANCH_EVOLUTION_HPP
#define VELMOR_BENCH_SIM_BRANCH_EVOLUTION_HPP

#include <cstddef>
#include <vector>

#include "alignment_columns.hpp"
#include "random_source.hpp"
#include "root_genome.hpp"
#include "substitution_model.hpp"

namespace sim {

// Indel events at the given expected count per letter, half insertions and half deletions,
// each of a geometric length of the given mean; inserted letters are drawn with the given
// frequencies into new columns of the gene of the letter before them.
void ApplyIndels(Lineage& lineage, double events_per_letter, double mean_length,
                 const BaseVector& frequencies, AlignmentColumns& columns, RandomSource& random);

// One draw per letter from the transition matrix of its gene: transition_by_gene[g] is P(r_g t)
// for the branch length t.
void Substitute(Lineage& lineage, const std::vector<BaseMatrix>& transition_by_gene,
                const AlignmentColumns& columns, RandomSource& random);

// Gives every copy of each element the letters of its first copy, where the lineage still has
// both columns (gene conversion keeps the copies of an rRNA operon near identical).
void Homogenise(Lineage& lineage, const std::vector<Element>& elements, std::size_t column_count);

// Replaces blocks of `block` letters, chosen at random and covering the given share of the
// lineage, by random letters of new columns: sequence with no homologue in any other genome.
void ReplaceWithUnrelated(Lineage& lineage, double share, std::size_t block,
                          const BaseVector& frequencies, AlignmentColumns& columns,
                          RandomSource& random);

}  // namespace sim

#endif
