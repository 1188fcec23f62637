// The columns of the true alignment while a set is simulated. Every letter of every genome
// belongs to one column: the root's letters to columns 0..L-1, an inserted letter to a new
// column. A new column goes right after the column of the letter before it in its lineage;
// no other lineage holds that letter's successor in between, so one global order fits every
// genome's letter order.
#ifndef VELMOR_BENCH_SIM_ALIGNMENT_COLUMNS_HPP
#define VELMOR_BENCH_SIM_ALIGNMENT_COLUMNS_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

using Column = std::uint32_t;
constexpr Column kNoColumn = UINT32_MAX;

class AlignmentColumns {
  public:
    // Columns 0..count-1 in this order, column k in gene gene_of[k].
    explicit AlignmentColumns(std::vector<std::uint32_t> gene_of);

    // count new columns placed in order right after `after` (kNoColumn: at the start), all in
    // the given gene; returns the first (they are consecutive numbers).
    Column Insert(Column after, std::uint32_t count, std::uint32_t gene);

    std::uint32_t Gene(Column column) const { return m_gene[column]; }
    std::size_t Count() const { return m_gene.size(); }

    // rank[c]: the place of column c in the alignment.
    std::vector<std::uint32_t> Ranks() const;

  private:
    std::vector<Column> m_next;  // the column after each one; kNoColumn after the last
    std::vector<std::uint32_t> m_gene;
    Column m_first = kNoColumn;
};

// A genome while it evolves: its letters (A, C, G, T) and the column of each.
struct Lineage {
    std::string bases;
    std::vector<Column> columns;  // columns.size() == bases.size()
};

}  // namespace sim

#endif
