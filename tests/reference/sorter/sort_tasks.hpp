// The string sort and the comparison sort cut into tasks for a thread pool.
//
// Partitioning leaves parts that no later step of the same sort reads across, so every part can
// be sorted on its own. Ranges above the split size are partitioned one step at a time, exactly
// as the plain routine's loop would, and each part becomes a new task; a range of at most the
// split size is one task for the plain routine. The largest ranges, the first levels of a sort
// of the whole array, are partitioned at once on all threads, before the tasks start. Every
// task first reseeds its thread's pivot generator from its bounds, so the work done is the same
// whatever the number of threads.
#ifndef VELMOR_SUFFIX_ARRAY_SORT_TASKS_HPP
#define VELMOR_SUFFIX_ARRAY_SORT_TASKS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "parallel/task_pool.hpp"
#include "reference/sorter/comparison_sort.hpp"
#include "reference/sorter/pivot_source.hpp"
#include "reference/sorter/string_sort.hpp"
#include "suffix_array/sa_index.hpp"
#include "suffix_array/sort_split.hpp"

// Sorts ranges of entries sa[first..last) by limited prefixes, as suffix_mkqsort (a range that
// may hold the empty suffix) and suffix_mkqsort_noempty do, in tasks of a pool. Two hooks finish
// the pieces: leaf(begin, end) runs on each piece after the plain routine has sorted it, on the
// same thread; tied(pool, first, last) gets each range above the split size that ties at the
// limit (the plain routines hand such a range to their policy). Ranges above
// parallel_partition_entries() are partitioned when they are added, on `threads` threads, so
// the first ones must be added before the pool runs. The object must outlive the pool's run.
template <class TextIterator, class Iterator, class Policy, class Leaf, class Tied>
class string_sort_tasks {
  public:
    string_sort_tasks(TextIterator text, TextIterator text_end, Iterator sa, Policy policy,
                      Leaf leaf, Tied tied, unsigned threads)
        : m_text(text),
          m_textEnd(text_end),
          m_sa(sa),
          m_policy(policy),
          m_leaf(leaf),
          m_tied(tied),
          m_split(velmor::sort_split()),
          m_parallel(velmor::parallel_partition_entries()),
          m_threads(threads) {}

    // Queues the sort of sa[first..last) from depth 0 by `limit` characters.
    void add(velmor::task_pool& pool, bool may_hold_empty, std::ptrdiff_t first,
             std::ptrdiff_t last, sa_index limit) {
        add(pool, may_hold_empty, 0, first, last, limit);
    }

  private:
    void add(velmor::task_pool& pool, bool may_hold_empty, std::ptrdiff_t depth,
             std::ptrdiff_t first, std::ptrdiff_t last, sa_index limit) {
        if (last - first < 2) return;
        if (last - first > m_parallel) {
            run(pool, may_hold_empty, depth, first, last, limit, m_threads);
            return;
        }
        pool.add(static_cast<std::uint64_t>(last - first),
                 [this, may_hold_empty, depth, first, last, limit](velmor::task_pool& p) {
                     run(p, may_hold_empty, depth, first, last, limit, 1);
                 });
    }

    // Sorts or partitions the range; a partition runs on `threads` threads.
    void run(velmor::task_pool& pool, bool may_hold_empty, std::ptrdiff_t depth,
             std::ptrdiff_t first, std::ptrdiff_t last, sa_index limit, unsigned threads) {
        velmor::seed_pivots(velmor::task_seed(first, last, 2 * depth + (may_hold_empty ? 1 : 0)));
        const TextIterator str = m_text + depth;
        const unsigned_byte_less less;
        const Iterator begin = m_sa + first;
        const Iterator end = m_sa + last;
        if (last - first <= m_split) {
            if (may_hold_empty) {
                suffix_mkqsort(str, m_textEnd, begin, end, limit, m_policy, less);
            } else {
                suffix_mkqsort_noempty(str, m_textEnd, begin, end, limit, m_policy, less);
            }
            m_leaf(begin, end);
            return;
        }
        std::ptrdiff_t from = first;  // first entry that is not the empty suffix
        if (may_hold_empty) {
            if (limit == 0) {
                m_tied(pool, first, last);
                return;
            }
            const sa_index empty = static_cast<sa_index>(m_textEnd - str);
            const Iterator found = std::find(begin, end, empty);
            if (found != end) {
                std::iter_swap(begin, found);
                ++from;
            }
        }
        const char_access<TextIterator> key(str);
        const Iterator pivot = random_pivot(m_sa + from, end, less, key);
        const auto parts = partition_on_byte(m_sa + from, end, pivot, less, key, threads);
        const std::ptrdiff_t lt = parts.first - m_sa;
        const std::ptrdiff_t gt = parts.second - m_sa;
        add(pool, false, depth, from, lt, limit);
        add(pool, true, depth + 1, lt, gt, limit - 1);
        add(pool, false, depth, gt, last, limit);
    }

    TextIterator m_text;        // first byte of the text
    TextIterator m_textEnd;     // end of the text
    Iterator m_sa;              // entry 0 of the array the indices count from
    Policy m_policy;            // what the plain routines do with a tied group
    Leaf m_leaf;                // finishes a piece sorted by a plain routine
    Tied m_tied;                // takes a large range tied at the limit
    std::ptrdiff_t m_split;     // largest range sorted as one task
    std::ptrdiff_t m_parallel;  // largest range partitioned by one task
    unsigned m_threads;         // threads of the partitions of larger ranges
};

template <class TextIterator, class Iterator, class Policy, class Leaf, class Tied>
string_sort_tasks<TextIterator, Iterator, Policy, Leaf, Tied> make_string_sort_tasks(
    TextIterator text, TextIterator text_end, Iterator sa, Policy policy, Leaf leaf, Tied tied,
    unsigned threads) {
    return string_sort_tasks<TextIterator, Iterator, Policy, Leaf, Tied>(text, text_end, sa, policy,
                                                                         leaf, tied, threads);
}

// Queues the comparison sort (quicksort) of entries sa[first..last) with `less`; above the split
// size one binary partition per task, as quicksort's loop would. `less` and sa must outlive the
// pool's run.
template <class Iterator, class Compare>
void add_quicksort_tasks(velmor::task_pool& pool, Iterator sa, std::ptrdiff_t first,
                         std::ptrdiff_t last, const Compare& less) {
    if (last - first < 2) return;
    pool.add(static_cast<std::uint64_t>(last - first), [sa, first, last,
                                                        &less](velmor::task_pool& p) {
        velmor::seed_pivots(velmor::task_seed(first, last, 0));
        if (last - first <= velmor::sort_split()) {
            quicksort(sa + first, sa + last, less);
            return;
        }
        const default_key key;
        const Iterator pivot = random_pivot(sa + first, sa + last, less, key);
        const std::ptrdiff_t mid = binary_partition(sa + first, sa + last, pivot, less, key) - sa;
        add_quicksort_tasks(p, sa, first, mid, less);
        add_quicksort_tasks(p, sa, mid, last, less);
    });
}

#endif
