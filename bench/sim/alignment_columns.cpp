// The global order of alignment columns as a singly linked list over column numbers.
#include "alignment_columns.hpp"

#include <stdexcept>

namespace sim {

AlignmentColumns::AlignmentColumns(std::vector<std::uint32_t> gene_of)
    : m_gene(std::move(gene_of)) {
    m_next.resize(m_gene.size());
    for (std::size_t k = 0; k < m_next.size(); ++k) m_next[k] = static_cast<Column>(k + 1);
    if (!m_next.empty()) {
        m_next.back() = kNoColumn;
        m_first = 0;
    }
}

// Column numbers are never reused or moved: new ones are appended to the arrays and only the links
// change. With the order 0, 1, 2, Insert(0, 2, g) returns 3 and the order becomes 0, 3, 4, 1, 2.
Column AlignmentColumns::Insert(Column after, std::uint32_t count, std::uint32_t gene) {
    // Keeps kNoColumn from becoming a real column number.
    if (m_gene.size() + count >= kNoColumn) throw std::length_error("too many alignment columns");
    const auto first = static_cast<Column>(m_gene.size());
    Column follower = after == kNoColumn ? m_first : m_next[after];
    for (std::uint32_t k = 0; k < count; ++k) {
        m_next.push_back(k + 1 < count ? first + k + 1 : follower);
        m_gene.push_back(gene);
    }
    // A count of zero must leave the links alone, since the returned number then names no column.
    if (count > 0) {
        if (after == kNoColumn) {
            m_first = first;
        } else {
            m_next[after] = first;
        }
    }
    return first;
}

std::vector<std::uint32_t> AlignmentColumns::Ranks() const {
    std::vector<std::uint32_t> rank(m_gene.size(), 0);
    std::uint32_t place = 0;
    for (Column c = m_first; c != kNoColumn; c = m_next[c]) rank[c] = place++;
    // A column the walk missed would otherwise keep rank 0 unnoticed.
    if (place != m_gene.size()) throw std::logic_error("alignment columns lost from the order");
    return rank;
}

}  // namespace sim
