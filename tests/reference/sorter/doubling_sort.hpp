// Prefix doubling (Larsson-Sadakane) for suffixes already sorted and grouped by a common prefix.
//
// Every suffix number s carries a group number in the ISA: the index of the last entry of its
// block. A pass refines each unsorted group by the group number of suffix s + h, which doubles
// the prefix the range is ordered by; h doubles with it. Sorted runs are held as minus their
// length at their first entry and skipped in one step, so later passes only walk what is left.
// The caller numbers the suffixes so that s + h is the right successor and lies in the ISA
// whenever s is still unsorted; nothing is checked here.
//
// A pass either reads the keys from the ISA it is updating (one thread) or from a copy of the
// ISA taken when the pass begins, so that the groups of a pass can be refined on many threads
// at once: each group writes only its own entries and the ISA of its own suffixes. The pieces
// a pass is cut into never depend on the number of threads.
#ifndef VELMOR_SUFFIX_ARRAY_DOUBLING_SORT_HPP
#define VELMOR_SUFFIX_ARRAY_DOUBLING_SORT_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "parallel/parallel_for.hpp"
#include "reference/sorter/partition.hpp"
#include "reference/sorter/pivot_source.hpp"
#include "suffix_array/sa_index.hpp"
#include "suffix_array/sort_split.hpp"

// Groups of more entries than this are split by ternary_partition, smaller ones by selection.
constexpr std::ptrdiff_t selection_partition_limit = 10;

// Key of a suffix number: the group number of its successor (the ISA already advanced by h).
template <class IsaIterator>
struct isa_access {
    explicit isa_access(IsaIterator shifted) : isa(shifted) {}
    sa_index operator()(sa_index s) const { return isa[s]; }
    IsaIterator isa;  // ISA + h
};

template <class IsaIterator>
inline void prefetch_key(const isa_access<IsaIterator>& key, sa_index s) {
    __builtin_prefetch(&key.isa[s]);
}

// Makes [first, last) a group of its own, numbered by its last entry; a single entry becomes a
// sorted run of length 1.
template <class Iterator, class IsaIterator>
void update_group(Iterator first, Iterator last, Iterator sa_first, IsaIterator isa_first) {
    const sa_index g = static_cast<sa_index>(last - sa_first) - 1;
    if (last - first == 1) {
        isa_first[*first] = g;
        *first = -1;
        return;
    }
    for (Iterator it = first; it != last; ++it) isa_first[*it] = g;
}

// Refines a group of at most 10 entries by selecting the smallest key again and again; the
// keys are read from `keys` (the ISA or its copy), the new numbers written to the ISA.
template <class Iterator, class IsaIterator, class KeyIterator, class Step>
void selection_partition(Iterator sa_first, IsaIterator isa_first, KeyIterator keys, Iterator first,
                         Iterator last, Step h) {
    const isa_access<KeyIterator> key(keys + h);
    while (last - first >= 2) {
        sa_index smallest = key(*first);
        Iterator equal_end = first + 1;
        for (Iterator p = first + 1; p != last; ++p) {
            const sa_index k = key(*p);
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

template <class Iterator, class IsaIterator, class Step>
void selection_partition(Iterator sa_first, IsaIterator isa_first, Iterator first, Iterator last,
                         Step h) {
    selection_partition(sa_first, isa_first, isa_first, first, last, h);
}

// Refines the unsorted group [first, last) by the key of the successor h further on and numbers
// the pieces from left to right: smaller part (recursively), equal part, then the rest. Keys
// come from `keys` (the ISA or its copy), the numbers go to the ISA.
template <class Iterator, class IsaIterator, class KeyIterator, class Step>
void doubling_partition(Iterator sa_first, IsaIterator isa_first, KeyIterator keys, Iterator first,
                        Iterator last, Step h) {
    const isa_access<KeyIterator> key(keys + h);
    const std::less<sa_index> less;
    while (last - first > selection_partition_limit) {
        const Iterator pivot = random_pivot(first, last, less, key);
        const auto parts = ternary_partition(first, last, pivot, less, key);
        if (parts.first != first) {
            doubling_partition(sa_first, isa_first, keys, first, parts.first, h);
        }
        update_group(parts.first, parts.second, sa_first, isa_first);
        first = parts.second;
    }
    selection_partition(sa_first, isa_first, keys, first, last, h);
}

template <class Iterator, class IsaIterator, class Step>
void doubling_partition(Iterator sa_first, IsaIterator isa_first, Iterator first, Iterator last,
                        Step h) {
    doubling_partition(sa_first, isa_first, isa_first, first, last, h);
}

namespace doubling_sort_detail {

// Pieces of the ISA copied as one call on some thread.
constexpr std::ptrdiff_t copy_chunk = std::ptrdiff_t{1} << 20;

// A stretch of the array [first, last), in indices, holding unsorted groups (and sorted runs
// between them) refined as one piece of every pass. Groups only split, so a stretch that ends
// at the end of a group still does so in every later pass.
using stretch = std::pair<std::ptrdiff_t, std::ptrdiff_t>;

// Cuts [sa_first, sa_last) into stretches of at least `entries` entries (the last may be
// shorter), each ending at the end of a group or run.
template <class Iterator, class IsaIterator>
std::vector<stretch> cut_stretches(Iterator sa_first, Iterator sa_last, IsaIterator isa_first,
                                   std::ptrdiff_t entries) {
    std::vector<stretch> stretches;
    Iterator q = sa_first;
    Iterator start = sa_first;
    while (q < sa_last) {
        const sa_index entry = *q;
        q = entry < 0 ? q - entry : sa_first + isa_first[entry] + 1;
        if (q - start >= entries || q == sa_last) {
            stretches.push_back({start - sa_first, q - sa_first});
            start = q;
        }
    }
    return stretches;
}

// Refines every unsorted group of the stretch by the keys h further on, merging neighbouring
// sorted runs as it goes; returns whether any group was refined. The pivot generator is seeded
// with `seed` before the first group, and left alone if there is none.
template <class Iterator, class IsaIterator, class KeyIterator, class Step>
bool refine_stretch(Iterator sa_first, IsaIterator isa_first, KeyIterator keys, stretch piece,
                    Step h, std::uint64_t seed) {
    Iterator q = sa_first + piece.first;
    const Iterator end = sa_first + piece.second;
    std::ptrdiff_t run = 0;  // minus the length of the sorted runs just passed
    bool refined = false;
    while (q < end) {
        const sa_index entry = *q;
        if (entry < 0) {
            run += entry;
            q -= entry;
            continue;
        }
        if (run < 0) {
            *(q + run) = static_cast<sa_index>(run);
            run = 0;
        }
        const Iterator group_end = sa_first + keys[entry] + 1;
        if (!refined) velmor::seed_pivots(seed);
        doubling_partition(sa_first, isa_first, keys, q, group_end, h);
        refined = true;
        q = group_end;
    }
    if (run < 0) *(end + run) = static_cast<sa_index>(run);
    return refined;
}

// Merges all sorted runs of a sorted array into one.
template <class Iterator>
void merge_runs(Iterator sa_first, Iterator sa_last) {
    std::ptrdiff_t run = 0;
    for (Iterator q = sa_first; q < sa_last; q -= *q) run += *q;
    if (sa_first != sa_last) *sa_first = static_cast<sa_index>(run);
}

// The passes of doubling_sort over the stretches given (see cut_stretches); with copy_keys,
// each pass first copies the ISA to keys and refines the stretches on `threads` threads.
template <class Iterator, class IsaIterator, class KeyIterator>
void doubling_passes(Iterator sa_first, Iterator sa_last, IsaIterator isa_first,
                     IsaIterator isa_last, sa_index h, KeyIterator keys, bool copy_keys,
                     const std::vector<stretch>& stretches, unsigned threads) {
    const std::ptrdiff_t suffixes = isa_last - isa_first;
    std::vector<char> refined(stretches.size(), 1);
    std::ptrdiff_t step = h;  // wide, so the doubling after the last pass cannot overflow
    for (std::uint64_t pass = 0;; ++pass) {
        if (copy_keys) {
            const std::size_t chunks =
                static_cast<std::size_t>((suffixes + copy_chunk - 1) / copy_chunk);
            velmor::parallel_for(chunks, threads, [&](std::size_t c) {
                const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(c) * copy_chunk;
                const std::ptrdiff_t to = std::min(suffixes, from + copy_chunk);
                std::copy(isa_first + from, isa_first + to, keys + from);
            });
        }
        velmor::parallel_for(stretches.size(), copy_keys ? threads : 1, [&](std::size_t k) {
            if (!refined[k]) return;
            const stretch piece = stretches[k];
            const std::uint64_t seed =
                velmor::task_seed(static_cast<std::uint64_t>(piece.first),
                                  static_cast<std::uint64_t>(piece.second), pass);
            refined[k] = refine_stretch(sa_first, isa_first, keys, piece, step, seed);
        });
        if (std::find(refined.begin(), refined.end(), 1) == refined.end()) break;
        step *= 2;
    }
    merge_runs(sa_first, sa_last);
}

}  // namespace doubling_sort_detail

// Sorts [sa_first, sa_last) completely; afterwards isa[s] is the final index of suffix s and the
// first entry holds -n. Each pass first copies the ISA to keys[0 .. isa_last - isa_first) and
// reads its keys from there, refining the given stretches of the array (see cut_stretches) on
// `threads` threads.
template <class Iterator, class IsaIterator, class KeyIterator>
void doubling_sort(Iterator sa_first, Iterator sa_last, IsaIterator isa_first, IsaIterator isa_last,
                   sa_index h, KeyIterator keys,
                   const std::vector<doubling_sort_detail::stretch>& stretches, unsigned threads) {
    doubling_sort_detail::doubling_passes(sa_first, sa_last, isa_first, isa_last, h, keys, true,
                                          stretches, threads);
}

// The same on one thread, the keys read from the ISA being updated.
template <class Iterator, class IsaIterator>
void doubling_sort(Iterator sa_first, Iterator sa_last, IsaIterator isa_first, IsaIterator isa_last,
                   sa_index h) {
    doubling_sort_detail::doubling_passes(
        sa_first, sa_last, isa_first, isa_last, h, isa_first, false,
        doubling_sort_detail::cut_stretches(sa_first, sa_last, isa_first, velmor::sort_split()), 1);
}

#endif
