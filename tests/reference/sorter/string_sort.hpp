// Sorting of suffixes by their characters, never deeper than a depth limit.
//
// A multikey quicksort splits on the byte at the current depth and sends the equal part one
// byte deeper; ranges of at most 15 entries go to an insertion sort that keeps the neighbour
// LCPs, so no common prefix is compared twice. Suffixes still tied at the limit stay together and
// a policy decides whether the group is marked for a later stage. The depth limit is what keeps
// long repeats cheap: the rest of the order comes from elsewhere.
//
// `str` is the text advanced by the current depth, `str_end` the end of the text; entries are
// distinct text positions (int32_t). Callers guarantee the preconditions noted on each routine.
#ifndef VELMOR_SUFFIX_ARRAY_STRING_SORT_HPP
#define VELMOR_SUFFIX_ARRAY_STRING_SORT_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "reference/sorter/block_partition.hpp"
#include "reference/sorter/keyed_string_sort.hpp"
#include "reference/sorter/partition.hpp"
#include "reference/sorter/suffix_insertion_sort.hpp"
#include "suffix_array/byte_order.hpp"
#include "suffix_array/sa_index.hpp"
#include "suffix_array/sort_split.hpp"

template <class TextIterator, class Iterator, class Policy, class Compare>
void suffix_mkqsort(TextIterator str, TextIterator str_end, Iterator first, Iterator last,
                    sa_index limit, Policy policy, Compare less);

// Splits [first, last) around the byte of *pivot at the depth of `key`, as ternary_partition
// does. Ranges above a block of a byte text in the unsigned byte order are split block by block
// (on `threads` threads), the others by the exchange loop.
template <class TextIterator, class Iterator, class Compare>
std::pair<Iterator, Iterator> partition_on_byte(Iterator first, Iterator last, Iterator pivot,
                                                Compare less, char_access<TextIterator> key,
                                                unsigned threads = 1) {
    using Char = typename std::iterator_traits<TextIterator>::value_type;
    const std::ptrdiff_t block = velmor::partition_block();
    if (sizeof(Char) == 1 && std::is_same<Compare, unsigned_byte_less>::value &&
        last - first > block) {
        return block_ternary_partition(first, last, static_cast<unsigned char>(key(*pivot)), key,
                                       block, threads);
    }
    return ternary_partition(first, last, pivot, less, key);
}

// Orders [first, last) by limited prefixes (limit >= 1, no entry empty at the current depth).
// Smaller part first, then the equal part one byte deeper, then the larger part in the loop.
template <class TextIterator, class Iterator, class Policy, class Compare>
void suffix_mkqsort_noempty(TextIterator str, TextIterator str_end, Iterator first, Iterator last,
                            sa_index limit, Policy policy, Compare less) {
    if (keyed_sort_fits<TextIterator, Compare>(last - first)) {
        keyed_suffix_sort(str, str_end, first, last, limit, policy, false);
        return;
    }
    const char_access<TextIterator> key(str);
    while (last - first > string_insertion_limit) {
        const Iterator pivot = random_pivot(first, last, less, key);
        const auto parts = partition_on_byte(first, last, pivot, less, key);
        if (parts.first - first >= 2) {
            suffix_mkqsort_noempty(str, str_end, first, parts.first, limit, policy, less);
        }
        if (parts.second - parts.first >= 2) {
            suffix_mkqsort(str + 1, str_end, parts.first, parts.second, limit - 1, policy, less);
        }
        first = parts.second;
    }
    if (last - first >= 2) suffix_insertion_sort(str, str_end, first, last, limit, policy, less);
}

// Orders [first, last) by limited prefixes (limit >= 0); the range may hold the entry whose
// suffix is empty at the current depth, which is put first. Smaller and larger parts are sorted
// before the equal part is continued one byte deeper.
template <class TextIterator, class Iterator, class Policy, class Compare>
void suffix_mkqsort(TextIterator str, TextIterator str_end, Iterator first, Iterator last,
                    sa_index limit, Policy policy, Compare less) {
    if (keyed_sort_fits<TextIterator, Compare>(last - first)) {
        keyed_suffix_sort(str, str_end, first, last, limit, policy, true);
        return;
    }
    while (last - first > string_insertion_limit && limit > 0) {
        const sa_index empty = static_cast<sa_index>(str_end - str);
        Iterator p = first;
        const Iterator found = std::find(first, last, empty);
        if (found != last) {
            std::iter_swap(first, found);
            p = first + 1;
        }
        const char_access<TextIterator> key(str);
        const Iterator pivot = random_pivot(p, last, less, key);
        const auto parts = partition_on_byte(p, last, pivot, less, key);
        if (parts.first - p >= 2) {
            suffix_mkqsort_noempty(str, str_end, p, parts.first, limit, policy, less);
        }
        if (last - parts.second >= 2) {
            suffix_mkqsort_noempty(str, str_end, parts.second, last, limit, policy, less);
        }
        first = parts.first;
        last = parts.second;
        ++str;
        --limit;
    }
    if (last - first < 2) return;
    if (limit != 0) {
        suffix_insertion_sort(str, str_end, first, last, limit, policy, less);
        return;
    }
    policy(first, last);
}

template <class TextIterator, class Iterator, class Policy>
void suffix_mkqsort(TextIterator str, TextIterator str_end, Iterator first, Iterator last,
                    sa_index limit, Policy policy) {
    suffix_mkqsort(str, str_end, first, last, limit, policy, unsigned_byte_less());
}

template <class TextIterator, class Iterator, class Policy>
void suffix_mkqsort_noempty(TextIterator str, TextIterator str_end, Iterator first, Iterator last,
                            sa_index limit, Policy policy) {
    suffix_mkqsort_noempty(str, str_end, first, last, limit, policy, unsigned_byte_less());
}

#endif
