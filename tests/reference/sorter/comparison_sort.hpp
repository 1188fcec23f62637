// Comparison sort for the groups of suffixes still tied after the string sort, and its order.
//
// Members of such a group agree on their first 31 bytes, so for any two of them a shift below the
// period of the difference cover lands both on sample positions, whose ranks (the ISSA) decide
// the order in constant time. The sort is a quicksort with random pivots down to 15 entries and
// an insertion sort below; the order is strict on distinct positions, so no entries tie.
#ifndef VELMOR_SUFFIX_ARRAY_COMPARISON_SORT_HPP
#define VELMOR_SUFFIX_ARRAY_COMPARISON_SORT_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "reference/sorter/difference_cover.hpp"
#include "reference/sorter/partition.hpp"
#include "suffix_array/sa_index.hpp"

// Ranges of at most this many entries are finished by insertion_sort.
constexpr std::ptrdiff_t comparison_insertion_limit = 15;

// Key of an entry: the entry itself.
struct default_key {
    sa_index operator()(sa_index x) const { return x; }
};

// Orders two positions of one tied group by the ranks of their sample suffixes one common shift
// further on. Reads the ISSA and the cover's tables; owns neither, and both must outlive it.
class less_using_issa {
  public:
    less_using_issa(const sa_index* issa, const difference_cover& cover)
        : m_issa(issa),
          m_rankBelow(cover.rank_below.data()),
          m_pairBase(cover.pair_base.data()),
          m_periodLog(cover.period_log),
          m_periodMask(static_cast<std::uint32_t>(cover.period_mask)),
          m_coverSize(cover.cover_size) {}

    bool operator()(sa_index a, sa_index b) const {
        const std::uint32_t ua = static_cast<std::uint32_t>(a);
        const std::uint32_t ub = static_cast<std::uint32_t>(b);
        const std::uint32_t d = (m_pairBase[(ub - ua) & m_periodMask] - ua) & m_periodMask;
        return m_issa[sample_index(ua + d)] < m_issa[sample_index(ub + d)];
    }

    // Every rank a comparison of position a can read lies in ranks_near(a)[0 .. 2 * cover size
    // - 1]: those of the sample positions a .. a + period - 1, within two periods of ranks.
    const sa_index* ranks_near(sa_index a) const {
        return m_issa + (static_cast<std::uint32_t>(a) >> m_periodLog) * m_coverSize;
    }
    std::uint32_t ranks_near_count() const { return 2 * m_coverSize; }

  private:
    std::uint32_t sample_index(std::uint32_t p) const {
        return (p >> m_periodLog) * m_coverSize + m_rankBelow[p & m_periodMask];
    }

    const sa_index* m_issa;            // ISSA[0..S-1]: rank of each sample suffix
    const std::uint32_t* m_rankBelow;  // the cover's rank_below table
    const std::uint32_t* m_pairBase;   // the cover's pair_base table
    std::uint32_t m_periodLog;         // log2 of the period
    std::uint32_t m_periodMask;        // period - 1
    std::uint32_t m_coverSize;         // residues per period
};

// Sorts [first, last) by straight insertion; stable, for short ranges.
template <class Iterator, class Compare, class Key>
void insertion_sort(Iterator first, Iterator last, Compare less, Key key) {
    if (last - first < 2) return;
    for (Iterator it = first + 1; it != last; ++it) {
        const auto value = *it;
        if (!less(key(value), key(*(it - 1)))) continue;
        Iterator hole = it;
        do {
            *hole = *(hole - 1);
            --hole;
        } while (hole != first && less(key(value), key(*(hole - 1))));
        *hole = value;
    }
}

// Splits [first, last) around the value of *pivot and returns where the right part begins: in
// first + 1 .. last - 1 for two or more entries, so both parts are non-empty. The entries placed
// at both ends act as sentinels for the scans.
template <class Iterator, class Compare, class Key>
Iterator binary_partition(Iterator first, Iterator last, Iterator pivot, Compare less, Key key) {
    if (last - first == 1) return first;
    std::iter_swap(pivot, first);
    const auto p = key(*first);
    if (less(key(*(last - 1)), p)) std::iter_swap(first, last - 1);
    Iterator i = first + 1;
    Iterator j = last - 2;
    for (;;) {
        while (less(key(*i), p)) ++i;
        while (less(p, key(*j))) --j;
        if (!(i < j)) return i;
        std::iter_swap(i, j);
        ++i;
        --j;
    }
}

// Quicksort with random pivots: the left part recursively, the right part in the loop, ranges
// of at most 15 entries by insertion.
template <class Iterator, class Compare, class Key>
void quicksort(Iterator first, Iterator last, Compare less, Key key) {
    while (last - first > comparison_insertion_limit) {
        const Iterator pivot = random_pivot(first, last, less, key);
        const Iterator mid = binary_partition(first, last, pivot, less, key);
        quicksort(first, mid, less, key);
        first = mid;
    }
    insertion_sort(first, last, less, key);
}

template <class Iterator, class Compare>
void quicksort(Iterator first, Iterator last, Compare less) {
    quicksort(first, last, less, default_key());
}

#endif
