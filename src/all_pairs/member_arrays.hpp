// The suffix array of a member's own text, taken from the joined index right after its sort, so
// that a caller who needs both pays one sort of the same letters.
//
// A member's own text is its text, or with a second text, its text, "#", its second text. When
// every byte of the joined texts is "#" or above (clean texts always are), the index joins them
// with "#" as 1 and the end of each own text as 0: the two smallest bytes, in the order they have
// in a sort of that text alone, so a member's suffixes lie in the joined suffix array in the order
// of its own.
#ifndef VELMOR_ALL_PAIRS_MEMBER_ARRAYS_HPP
#define VELMOR_ALL_PAIRS_MEMBER_ARRAYS_HPP

#include <cstdint>
#include <functional>
#include <vector>

#include "all_pairs/columns.hpp"
#include "suffix_array/sa_index.hpp"

namespace all_pairs {

// Bytes of a column's own text.
std::uint64_t OwnLength(const Column& column);

// An index's suffix array as it is right after the sort, with the layout of its members.
class CSortedMembers {
  public:
    CSortedMembers(const sa_index* sa, std::uint32_t n, const std::vector<Column>& columns,
                   const std::vector<std::uint32_t>& members,
                   const std::vector<std::uint32_t>& starts, bool ownOrder, unsigned threads)
        : m_sa(sa),
          m_n(n),
          m_columns(columns),
          m_members(members),
          m_starts(starts),
          m_ownOrder(ownOrder),
          m_threads(threads) {}

    // The index's members, as column ids.
    const std::vector<std::uint32_t>& Members() const { return m_members; }
    // Whether each member's suffixes lie in the order of its own text's (see above).
    bool OwnOrder() const { return m_ownOrder; }

    // member: a position in Members(); out: room for OwnLength of its column.
    struct Wanted {
        std::uint32_t member;
        sa_index* out;
    };
    // Fills every out with the suffix array of its member's own text, on all threads. Requires
    // OwnOrder().
    void Extract(const std::vector<Wanted>& wanted) const;

  private:
    const sa_index* m_sa;
    std::uint32_t m_n;
    const std::vector<Column>& m_columns;
    const std::vector<std::uint32_t>& m_members;
    const std::vector<std::uint32_t>& m_starts;  // of each text id in S, two per member
    bool m_ownOrder;
    unsigned m_threads;
};

// Called once per index, on the engine's thread, right after its sort; what it throws ends the
// engine's work and is passed on.
using SortedHook = std::function<void(const CSortedMembers&)>;

}  // namespace all_pairs

#endif
