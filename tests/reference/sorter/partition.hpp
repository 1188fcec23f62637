// Pivot choice and three-way partitioning shared by every sort of the suffix array construction.
//
// The routines are generic over a key object (entry -> key) and a comparison object on keys, so
// the string sorter (byte at a depth), prefix doubling (group number of a successor) and the
// comparison sort (the entry itself under an order of ranks) all split ranges the same way.
// Callers guarantee the preconditions; nothing is tested here.
#ifndef VELMOR_SUFFIX_ARRAY_PARTITION_HPP
#define VELMOR_SUFFIX_ARRAY_PARTITION_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "reference/sorter/pivot_source.hpp"

// Hint that the key of entry x will be read soon. Key objects whose keys live in large tables
// overload this (found by argument-dependent lookup); others need nothing.
template <class Key, class Value>
inline void prefetch_key(const Key&, const Value&) {}

// Ranges of more entries than this take the median of three random entries as their pivot.
constexpr std::ptrdiff_t single_pivot_limit = 50;

// Returns whichever of x, y, z holds the median key; ties resolve as the tests below fall.
template <class Iterator, class Compare, class Key>
Iterator iter_median3(Iterator x, Iterator y, Iterator z, Compare less, Key key) {
    const auto kx = key(*x);
    const auto ky = key(*y);
    const auto kz = key(*z);
    if (less(kx, ky)) {
        if (less(ky, kz)) return y;
        if (less(kx, kz)) return z;
        return x;
    }
    if (less(kx, kz)) return x;
    if (less(ky, kz)) return z;
    return y;
}

// A random entry of [first, last) (one or more entries) from the calling thread's pivot
// generator: one draw for up to single_pivot_limit entries, the median of three draws, taken in
// order, above that.
template <class Iterator, class Compare, class Key>
Iterator random_pivot(Iterator first, Iterator last, Compare less, Key key) {
    using diff = typename std::iterator_traits<Iterator>::difference_type;
    const diff m = last - first;
    const auto draw = [m]() {
        return static_cast<diff>(
            velmor::scale_draw(velmor::pivot_draw(), static_cast<std::uint64_t>(m)));
    };
    const Iterator i1 = first + draw();
    if (m <= single_pivot_limit) return i1;
    const Iterator i2 = first + draw();
    const Iterator i3 = first + draw();
    return iter_median3(i1, i2, i3, less, key);
}

namespace ternary_partition_detail {

// The exchange loop of ternary_partition; with Prefetch, the keys 32 entries ahead of both
// scans are prefetched.
template <bool Prefetch, class Iterator, class Value, class Compare, class Key>
void scan(Iterator first, Iterator last, Iterator& e1_out, Iterator& i_out, Iterator& j_out,
          Iterator& e2_out, const Value v, Compare less, Key key) {
    Iterator e1 = e1_out, i = i_out, j = j_out, e2 = e2_out;  // kept in registers
    constexpr std::ptrdiff_t ahead = 32;
    auto up = [&](Iterator& it) {
        ++it;
        if (Prefetch && last - it > ahead) prefetch_key(key, *(it + ahead));
    };
    auto down = [&](Iterator& it) {
        --it;
        if (Prefetch && it - first > ahead) prefetch_key(key, *(it - ahead));
    };
    for (;;) {
        while (less(key(*i), v)) up(i);
        while (!less(v, key(*i)) && i < j) {
            std::iter_swap(e1, i);
            ++e1;
            up(i);
            while (less(key(*i), v)) up(i);
        }
        while (less(v, key(*j))) down(j);
        while (!less(key(*j), v) && i < j) {
            std::iter_swap(j, e2);
            down(j);
            --e2;
            while (less(v, key(*j))) down(j);
        }
        if (!(i < j)) break;
        std::iter_swap(i, j);
        up(i);
        down(j);
    }
    e1_out = e1;
    i_out = i;
    j_out = j;
    e2_out = e2;
}

}  // namespace ternary_partition_detail

// Splits [first, last) (two or more entries) around the key of *pivot. Returns (lt, gt):
// [first, lt) less, [lt, gt) equal (never empty), [gt, last) greater. The entries placed at both
// ends before scanning stop the inner scans, so these carry no bounds tests.
template <class Iterator, class Compare, class Key>
std::pair<Iterator, Iterator> ternary_partition(Iterator first, Iterator last, Iterator pivot,
                                                Compare less, Key key) {
    std::iter_swap(pivot, first);
    const auto v = key(*first);
    Iterator e1, i, j, e2;  // [first,e1) equal, [e1,i) less, (j,e2] greater, (e2,last) equal
    if (less(key(*(last - 1)), v)) {
        std::iter_swap(first, last - 1);
        e1 = first;
        i = first + 1;
        j = last - 2;
        e2 = last - 2;
    } else {
        e1 = first + 1;
        i = first + 1;
        j = last - 1;
        e2 = last - 1;
    }
    // Scattered keys of a large range miss the cache, and the scans alone overlap too few of
    // those misses; in small ranges the prefetching costs more than it saves.
    if (last - first > (std::ptrdiff_t{1} << 16)) {
        ternary_partition_detail::scan<true>(first, last, e1, i, j, e2, v, less, key);
    } else {
        ternary_partition_detail::scan<false>(first, last, e1, i, j, e2, v, less, key);
    }
    const auto s = std::min(i - e1, e1 - first);
    std::swap_ranges(first, first + s, i - s);
    const auto t = std::min(e2 - j, last - 1 - e2);
    std::swap_ranges(j + 1, j + 1 + t, last - t);
    return {first + (i - e1), last - (e2 - j)};
}

#endif
