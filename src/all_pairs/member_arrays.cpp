// Two passes over the joined suffix array in chunks on all threads: each chunk counts the rows of
// every wanted member, and then writes them at their places in the member's array.
#include "all_pairs/member_arrays.hpp"

#include <stdexcept>

#include "all_pairs/text_of_position.hpp"
#include "parallel/parallel_for.hpp"

namespace all_pairs {

std::uint64_t OwnLength(const Column& column) {
    return std::uint64_t{column.text.size} +
           (column.hasSecond ? std::uint64_t{column.second.size} + 1 : 0);
}

void CSortedMembers::Extract(const std::vector<Wanted>& wanted) const {
    if (!m_ownOrder) throw std::logic_error("member suffix arrays out of their own order");
    if (wanted.empty()) return;
    const auto count = static_cast<std::uint32_t>(wanted.size());
    std::vector<std::uint32_t> slot(m_members.size(), count);  // count: not wanted
    std::vector<std::uint32_t> length(m_members.size(), 0);
    for (std::uint32_t w = 0; w < count; ++w) {
        slot[wanted[w].member] = w;
        length[wanted[w].member] =
            static_cast<std::uint32_t>(OwnLength(m_columns[m_members[wanted[w].member]]));
    }
    const CTextOfPosition textOf(m_starts, m_n);
    // The wanted slot of the member whose own text holds position p of S, or count.
    auto owner = [&](std::uint32_t p) {
        const std::uint32_t k = textOf(p) / 2;
        const std::uint32_t w = slot[k];
        return w < count && p - m_starts[2 * k] < length[k] ? w : count;
    };
    // The same chunks in both passes: ForEachChunk cuts a range alike for the same arguments.
    // A few per thread whatever the length, so small indexes take the same path as large ones.
    constexpr std::uint32_t kLeastRows = 1;
    const std::uint32_t chunks = velmor::ChunkCount(0, m_n, m_threads, kLeastRows);
    std::vector<std::uint32_t> place(std::size_t{chunks} * count, 0);  // [chunk * count + w]
    velmor::ForEachChunk(0, m_n, m_threads, kLeastRows,
                         [&](std::uint32_t first, std::uint32_t last, std::uint32_t c) {
                             std::uint32_t* counts = place.data() + std::size_t{c} * count;
                             for (std::uint32_t r = first; r < last; ++r) {
                                 const std::uint32_t w = owner(static_cast<std::uint32_t>(m_sa[r]));
                                 if (w < count) ++counts[w];
                             }
                         });
    for (std::uint32_t w = 0; w < count; ++w) {
        std::uint32_t at = 0;
        for (std::uint32_t c = 0; c < chunks; ++c) {
            const std::uint32_t rows = place[std::size_t{c} * count + w];
            place[std::size_t{c} * count + w] = at;
            at += rows;
        }
    }
    velmor::ForEachChunk(0, m_n, m_threads, kLeastRows,
                         [&](std::uint32_t first, std::uint32_t last, std::uint32_t c) {
                             std::uint32_t* next = place.data() + std::size_t{c} * count;
                             for (std::uint32_t r = first; r < last; ++r) {
                                 const auto p = static_cast<std::uint32_t>(m_sa[r]);
                                 const std::uint32_t w = owner(p);
                                 if (w == count) continue;
                                 const std::uint32_t start =
                                     m_starts[2 * std::size_t{wanted[w].member}];
                                 wanted[w].out[next[w]++] = static_cast<sa_index>(p - start);
                             }
                         });
}

}  // namespace all_pairs
