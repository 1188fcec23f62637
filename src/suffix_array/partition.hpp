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
#include <iterator>
#include <utility>

#include "suffix_array/random_source.hpp"

// Maps a draw of random_draw() (0..32767) into [0, 1).
constexpr double scale_to_one = 1.0 / 32768.0;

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

// A random entry of [first, last) (one or more entries): one draw for up to 50 entries, the
// median of three draws, taken in order, above that.
template <class Iterator, class Compare, class Key>
Iterator random_pivot(Iterator first, Iterator last, Compare less, Key key) {
    using diff = typename std::iterator_traits<Iterator>::difference_type;
    const diff m = last - first;
    const double s = static_cast<double>(m) * scale_to_one;
    const Iterator i1 = first + static_cast<diff>(velmor::random_draw() * s);
    if (m <= 50) return i1;
    const Iterator i2 = first + static_cast<diff>(velmor::random_draw() * s);
    const Iterator i3 = first + static_cast<diff>(velmor::random_draw() * s);
    return iter_median3(i1, i2, i3, less, key);
}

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
    for (;;) {
        while (less(key(*i), v)) ++i;
        while (!less(v, key(*i)) && i < j) {
            std::iter_swap(e1, i);
            ++e1;
            ++i;
            while (less(key(*i), v)) ++i;
        }
        while (less(v, key(*j))) --j;
        while (!less(key(*j), v) && i < j) {
            std::iter_swap(j, e2);
            --j;
            --e2;
            while (less(v, key(*j))) --j;
        }
        if (!(i < j)) break;
        std::iter_swap(i, j);
        ++i;
        --j;
    }
    const auto s = std::min(i - e1, e1 - first);
    std::swap_ranges(first, first + s, i - s);
    const auto t = std::min(e2 - j, last - 1 - e2);
    std::swap_ranges(j + 1, j + 1 + t, last - t);
    return {first + (i - e1), last - (e2 - j)};
}

#endif
