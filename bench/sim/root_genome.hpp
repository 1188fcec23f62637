// The genome at the root of the tree: random letters of the model's frequencies, cut into
// genes whose rates vary around 1 when asked, and carrying the copies of multi-copy elements
// (an rRNA operon, an insertion sequence) that the lineages then evolve and keep alike.
#ifndef VELMOR_BENCH_SIM_ROOT_GENOME_HPP
#define VELMOR_BENCH_SIM_ROOT_GENOME_HPP

#include <cstddef>
#include <vector>

#include "alignment_columns.hpp"
#include "random_source.hpp"
#include "substitution_model.hpp"

namespace sim {

struct ElementKind {
    std::size_t length = 0;
    int copies = 0;
};

// One copy of an element: the columns of its letters in the element's own order, and whether
// the copy lies on the reverse strand (then columns run from its last letter in the genome to
// its first, and its letters are the complement).
struct ElementCopy {
    std::vector<Column> columns;
    bool reversed = false;
};

struct Element {
    std::vector<ElementCopy> copies;  // copies[0] is the one the others follow
};

struct RootOptions {
    std::size_t length = 0;
    BaseVector frequencies{};
    double gene_gamma_shape = 0.0;  // 0: one rate for all
    std::size_t gene_length = 1000;
    std::vector<ElementKind> elements;
};

struct Root {
    Lineage lineage;
    std::vector<std::uint32_t> gene_of_column;  // of columns 0..length-1
    std::vector<double> gene_rates;             // mean 1 over the root's letters
    std::vector<Element> elements;
};

// Throws std::invalid_argument when the elements take more than half of the root.
Root MakeRoot(const RootOptions& options, RandomSource& random);

// A letter drawn with the given frequencies.
char DrawBase(const BaseVector& frequencies, RandomSource& random);

char Complement(char base);

}  // namespace sim

#endif
