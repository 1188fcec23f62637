// Prefix doubling (Larsson-Sadakane) for suffixes already sorted and grouped by a common prefix.
//
// Every suffix number s carries a group number in the ISA: the index of the last entry of its
// block. A pass refines each unsorted group by the group number of suffix s + h, which doubles
// the prefix the range is ordered by; h doubles with it. Sorted runs are held as minus their
// length at their first entry and skipped in one step, so later passes only walk what is left.
// The caller numbers the suffixes so that s + h is the right successor and lies in the ISA
// whenever s is still unsorted; nothing is checked here.
#ifndef VELMOR_SUFFIX_ARRAY_DOUBLING_SORT_HPP
#define VELMOR_SUFFIX_ARRAY_DOUBLING_SORT_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>

#include "suffix_array/partition.hpp"

// Groups of more entries than this are split by ternary_partition, smaller ones by selection.
constexpr std::ptrdiff_t selection_partition_limit = 10;

// Key of a suffix number: the group number of its successor (the ISA already advanced by h).
template <class IsaIterator>
struct isa_access {
    explicit isa_access(IsaIterator shifted) : isa(shifted) {}
    std::int32_t operator()(std::int32_t s) const { return isa[s]; }
    IsaIterator isa;  // ISA + h
};

template <class IsaIterator>
inline void prefetch_key(const isa_access<IsaIterator>& key, std::int32_t s) {
    __builtin_prefetch(&key.isa[s]);
}

// Makes [first, last) a group of its own, numbered by its last entry; a single entry becomes a
// sorted run of length 1.
template <class Iterator, class IsaIterator>
void update_group(Iterator first, Iterator last, Iterator sa_first, IsaIterator isa_first) {
    const std::int32_t g = static_cast<std::int32_t>(last - sa_first) - 1;
    if (last - first == 1) {
        isa_first[*first] = g;
        *first = -1;
        return;
    }
    for (Iterator it = first; it != last; ++it) isa_first[*it] = g;
}

// Refines a group of at most 10 entries by selecting the smallest key again and again.
template <class Iterator, class IsaIterator, class Step>
void selection_partition(Iterator sa_first, IsaIterator isa_first, Iterator first, Iterator last,
                         Step h) {
    const isa_access<IsaIterator> key(isa_first + h);
    while (last - first >= 2) {
        std::int32_t smallest = key(*first);
        Iterator equal_end = first + 1;
        for (Iterator p = first + 1; p != last; ++p) {
            const std::int32_t k = key(*p);
            if (k < smallest) {
                std::iter_swap(first, p);
                equal_end = first + 1;
                smallest = k;
            } else if (k == smallest) {
                std::iter_swap(equal_end, p);
                ++equal_end;
            }
        }
        update_group(first, equal_end, sa_first, isa_first);
        first = equal_end;
    }
    if (last - first == 1) update_group(first, last, sa_first, isa_first);
}

// Refines the unsorted group [first, last) by the key of the successor h further on and numbers
// the pieces from left to right: smaller part (recursively), equal part, then the rest.
template <class Iterator, class IsaIterator, class Step>
void doubling_partition(Iterator sa_first, IsaIterator isa_first, Iterator first, Iterator last,
                        Step h) {
    const isa_access<IsaIterator> key(isa_first + h);
    const std::less<std::int32_t> less;
    while (last - first > selection_partition_limit) {
        const Iterator pivot = random_pivot(first, last, less, key);
        const auto parts = ternary_partition(first, last, pivot, less, key);
        if (parts.first != first) doubling_partition(sa_first, isa_first, first, parts.first, h);
        update_group(parts.first, parts.second, sa_first, isa_first);
        first = parts.second;
    }
    selection_partition(sa_first, isa_first, first, last, h);
}

// Sorts [sa_first, sa_last) completely; afterwards isa[s] is the final index of suffix s and the
// first entry holds -n. isa_last is not needed.
template <class Iterator, class IsaIterator>
void doubling_sort(Iterator sa_first, Iterator sa_last, IsaIterator isa_first, IsaIterator,
                   std::int32_t h) {
    using diff = typename std::iterator_traits<Iterator>::difference_type;
    const diff n = sa_last - sa_first;
    diff step = h;  // wide, so the doubling after the last pass cannot overflow
    while (*sa_first > -n) {
        Iterator q = sa_first;
        diff run = 0;  // minus the length of the sorted runs just passed
        while (q < sa_last) {
            const std::int32_t entry = *q;
            if (entry < 0) {
                run += entry;
                q -= entry;
                continue;
            }
            if (run < 0) {
                *(q + run) = static_cast<std::int32_t>(run);
                run = 0;
            }
            const Iterator group_end = sa_first + isa_first[entry] + 1;
            doubling_partition(sa_first, isa_first, q, group_end, step);
            q = group_end;
        }
        if (run < 0) *(sa_last + run) = static_cast<std::int32_t>(run);
        step *= 2;
    }
}

#endif
