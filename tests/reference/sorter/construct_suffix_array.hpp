// Difference-cover suffix sorting: the suffix array of a text, built in the caller's array.
//
// The sample suffixes (residues {0,1,2,3,7,11,19} mod 32) are sorted by 32 bytes and then by
// prefix doubling, giving their ranks (the ISSA). All suffixes are then sorted by 31 bytes, and
// each group still tied is ordered by comparing the ranks of two sample suffixes at a common shift
// below 32. No string sort looks deeper than 32 bytes, so long repeats cost no more than short
// ones. The only memory beyond the caller's arrays is the ISSA, about 7/32 of the text length.
// Every result is verified before returning.
#ifndef VELMOR_SUFFIX_ARRAY_CONSTRUCT_SUFFIX_ARRAY_HPP
#define VELMOR_SUFFIX_ARRAY_CONSTRUCT_SUFFIX_ARRAY_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "parallel/parallel_for.hpp"
#include "parallel/task_pool.hpp"
#include "parallel/thread_cap.hpp"
#include "parallel/work_counter.hpp"
#include "reference/sorter/comparison_sort.hpp"
#include "reference/sorter/difference_cover.hpp"
#include "reference/sorter/doubling_sort.hpp"
#include "reference/sorter/pivot_source.hpp"
#include "reference/sorter/sort_tasks.hpp"
#include "reference/sorter/string_sort.hpp"
#include "suffix_array/checker.hpp"
#include "suffix_array/sa_index.hpp"

namespace construct_suffix_array_detail {

// Marks the construction of an n-byte text as done up to percent, from before (both in percent).
// The shares of the stages are rough but steady across texts.
inline void report(velmor::WorkCounter* progress, std::int64_t n, std::int64_t before,
                   std::int64_t percent) {
    if (progress != nullptr)
        progress->AddMilestone(static_cast<std::uint64_t>(n * percent / 100 - n * before / 100));
}

// Sample positions 0..n in increasing order into sa[0..S-1]; returns how many were written,
// never more than `room`.
template <class Iterator>
std::int64_t fill_sample(Iterator sa, std::int64_t room, std::int64_t n,
                         const difference_cover& cover) {
    const std::int64_t period = std::int64_t{1} << cover.period_log;
    std::int64_t written = 0;
    for (std::int64_t base = 0;; base += period) {
        for (std::uint32_t k = 0; k < cover.cover_size; ++k) {
            const std::int64_t position = base + cover.cover[k];
            if (position >= n + 1 || written == room) return written;
            sa[written++] = static_cast<sa_index>(position);
        }
    }
}

// Turns the output of the 32-byte sample sort into the input of prefix doubling: sorted runs
// become minus their length, marked groups hold sample indices, and the ISSA holds each sample
// suffix's final index or its group's last index. Returns the stretches of at least `entries`
// entries (the last may be shorter) that doubling refines as pieces, each ending where a run or
// a group ends.
template <class Iterator>
std::vector<doubling_sort_detail::stretch> prepare_doubling(Iterator sa, sa_index samples,
                                                            sa_index* issa,
                                                            const difference_cover& cover,
                                                            std::ptrdiff_t entries) {
    std::vector<doubling_sort_detail::stretch> stretches;
    sa_index start = 0;  // first entry of the open stretch
    auto close_if_long = [&](sa_index end) {
        if (end - start >= entries || end == samples) {
            stretches.push_back({start, end});
            start = end;
        }
    };
    sa_index q = 0;
    while (q < samples) {
        if (sa[q] >= 0) {
            sa_index t = q;
            for (; t < samples && sa[t] >= 0; ++t) issa[cover.sample_index(sa[t])] = t;
            sa[q] = -(t - q);
            q = t;
            close_if_long(q);
            continue;
        }
        sa[q] = ~sa[q];
        sa_index e = q + 1;
        while (sa[e] >= 0) ++e;
        sa[e] = ~sa[e];
        for (sa_index k = q; k <= e; ++k) {
            const sa_index s = static_cast<sa_index>(cover.sample_index(sa[k]));
            sa[k] = s;
            issa[s] = e;
        }
        q = e + 1;
        close_if_long(q);
    }
    return stretches;
}

// Orders every marked group of [first, last) with the comparison sort. Most groups are tiny and
// their ranks lie scattered over the ISSA, so the groups are located a few ahead of the one being
// sorted and the ranks their members can be compared by are prefetched, overlapping those misses.
template <class Iterator>
void sort_marked_groups(Iterator first, Iterator last, const less_using_issa& less) {
    constexpr unsigned window = 16;  // groups located ahead; a power of two
    Iterator starts[window];
    Iterator ends[window];
    unsigned head = 0;  // next group to sort
    unsigned tail = 0;  // next free slot
    Iterator scan = first;
    // Locates the next marked group after `scan` without restoring its marks.
    auto locate = [&]() {
        while (scan != last && *scan >= 0) ++scan;
        if (scan == last) return false;
        Iterator e = scan + 1;
        while (*e >= 0) ++e;
        if (e - scan < 64) {
            const std::uint32_t span = less.ranks_near_count() - 1;
            for (Iterator k = scan; k <= e; ++k) {
                const sa_index* ranks = less.ranks_near(k == scan || k == e ? ~*k : *k);
                __builtin_prefetch(ranks);
                __builtin_prefetch(ranks + span);
            }
        }
        starts[tail % window] = scan;
        ends[tail % window] = e;
        ++tail;
        scan = e + 1;
        return true;
    };
    while (tail - head < window && locate()) {
    }
    while (head != tail) {
        const Iterator s = starts[head % window];
        const Iterator e = ends[head % window];
        ++head;
        locate();
        *s = ~*s;
        *e = ~*e;
        quicksort(s, e + 1, less);
    }
}

// Pieces of a linear pass over n entries, each run as one call on some thread.
constexpr std::int64_t pass_chunk = std::int64_t{1} << 20;
inline std::size_t chunk_count(std::int64_t n) {
    return static_cast<std::size_t>((n + pass_chunk - 1) / pass_chunk);
}
inline std::int64_t chunk_start(std::int64_t n, std::size_t chunk) {
    return std::min(n, static_cast<std::int64_t>(chunk) * pass_chunk);
}

// Sorts the sample positions sa[0..samples) by 32 bytes and marks the groups still tied.
template <class TextIterator, class Iterator>
void sort_sample(TextIterator text_begin, TextIterator text_end, Iterator sa, std::int64_t samples,
                 unsigned threads) {
    const mark_unsorted_group mark;
    velmor::task_pool pool(threads);
    auto tasks = make_string_sort_tasks(
        text_begin, text_end, sa, mark, [](Iterator, Iterator) {},
        [sa, mark](velmor::task_pool&, std::ptrdiff_t first, std::ptrdiff_t last) {
            mark(sa + first, sa + last);
        },
        threads);
    tasks.add(pool, true, 0, samples, 32);
    pool.run();
}

// Sorts all positions sa[0..n) (holding 0..n-1) by 31 bytes and orders every group still tied
// with the comparison sort: a group found by a task's plain string sort right after it, in the
// same task; a group larger than a task in comparison-sort tasks of its own.
template <class TextIterator, class Iterator>
void sort_all(TextIterator text_begin, TextIterator text_end, Iterator sa, std::int64_t n,
              const less_using_issa& less, unsigned threads) {
    velmor::task_pool pool(threads);
    auto tasks = make_string_sort_tasks(
        text_begin, text_end, sa, mark_unsorted_group(),
        [&less](Iterator first, Iterator last) { sort_marked_groups(first, last, less); },
        [sa, &less](velmor::task_pool& p, std::ptrdiff_t first, std::ptrdiff_t last) {
            add_quicksort_tasks(p, sa, first, last, less);
        },
        threads);
    tasks.add(pool, false, 0, n, 31);
    pool.run();
}

}  // namespace construct_suffix_array_detail

// Fills sa[0..n-1] with the suffix array of text[0..n-1] (bytes compared unsigned, a proper
// prefix smaller). Both ranges belong to the caller and must have the same length, below
// 2^31 - 1. Runs on `threads` threads (every CPU of the affinity mask unless given). Throws
// std::logic_error on a size mismatch, and whatever the difference cover or the checker throw.
// progress, when given, is advanced stage by stage by n units in all.
template <class TextIterator, class Iterator>
void construct_suffix_array(TextIterator text_begin, TextIterator text_end, Iterator sa_begin,
                            Iterator sa_end, unsigned threads = velmor::AllowedCpuCount(),
                            velmor::WorkCounter* progress = nullptr) {
    namespace detail = construct_suffix_array_detail;
    const std::int64_t n = sa_end - sa_begin;
    const std::int64_t length = text_end - text_begin;
    if (n != length) {
        std::ostringstream message;
        message << "construct_suffix_array:"
                << " suffix array size " << n << " is different from string length " << length;
        throw std::logic_error(message.str());
    }
    threads = std::max(1u, threads);
    if (n < 32) {
        velmor::seed_pivots(velmor::task_seed(0, static_cast<std::uint64_t>(n), 0));
        for (std::int64_t i = 0; i < n; ++i) sa_begin[i] = static_cast<sa_index>(i);
        suffix_mkqsort_noempty(text_begin, text_end, sa_begin, sa_end, 31, do_nothing());
    } else {
        const difference_cover cover(5);
        const std::int64_t samples = cover.sample_count(static_cast<std::uint32_t>(n + 1));
        const std::int64_t written = detail::fill_sample(sa_begin, n, n, cover);
        if (written != samples) {
            std::ostringstream message;
            message << "construct_suffix_array:"
                    << " sample.fill produced " << written << " samples but samplesize is "
                    << samples;
            throw std::logic_error(message.str());
        }
        const Iterator sample_end = sa_begin + samples;
        detail::sort_sample(text_begin, text_end, sa_begin, samples, threads);
        detail::report(progress, n, 0, 10);

        std::vector<sa_index> issa(samples, 0);
        const auto stretches = detail::prepare_doubling(sa_begin, static_cast<sa_index>(samples),
                                                        issa.data(), cover, velmor::sort_split());
        // The keys of each pass are read from a copy of the ISSA in the part of the array that
        // the sample does not use (from 32 bytes on the sample is at most half the array), so
        // that its groups are refined on all threads.
        doubling_sort(sa_begin, sample_end, issa.begin(), issa.end(), 7, sample_end, stretches,
                      threads);
        detail::report(progress, n, 10, 20);

        velmor::parallel_for(detail::chunk_count(n), threads, [&](std::size_t c) {
            const std::int64_t from = detail::chunk_start(n, c);
            const std::int64_t to = detail::chunk_start(n, c + 1);
            for (std::int64_t i = from; i < to; ++i) sa_begin[i] = static_cast<sa_index>(i);
        });
        detail::sort_all(text_begin, text_end, sa_begin, n, less_using_issa(issa.data(), cover),
                         threads);
    }
    detail::report(progress, n, n < 32 ? 0 : 20, 90);
    check_suffix_array(text_begin, text_end, sa_begin, sa_end, threads);
    detail::report(progress, n, 90, 100);
}

#endif
