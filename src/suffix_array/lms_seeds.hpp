// The LMS positions at the tails of their buckets, as the two pairs of induce passes start from:
// first in any order (before the LMS substrings are sorted), then in their sorted order. Both on
// all threads.
#ifndef VELMOR_SUFFIX_ARRAY_LMS_SEEDS_HPP
#define VELMOR_SUFFIX_ARRAY_LMS_SEEDS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "suffix_array/bucket_heads.hpp"
#include "suffix_array/induced_parts.hpp"
#include "suffix_array/lms_scan.hpp"

namespace induced_sort_detail {

// Sets total[c] (when given) to how many LMS positions of the text bucket c has, and per_part
// (when given and the alphabet is small enough; empty otherwise) to each part's counts per
// bucket, part k's at per_part[k * buckets].
template <class Char>
void lms_per_bucket(const Char* t, const lms_positions& lms, std::int64_t buckets, unsigned threads,
                    std::int32_t* total, std::vector<std::int32_t>* per_part) {
    const std::size_t parts = lms.parts().count;
    const std::size_t width = static_cast<std::size_t>(buckets);
    if (total != nullptr) std::fill(total, total + buckets, 0);
    if (buckets * static_cast<std::int64_t>(parts) <= histogram_counters) {
        std::vector<std::int32_t> counts(parts * width, 0);
        lms.for_each(threads, [&](std::size_t k, std::int64_t, std::int64_t p) {
            ++counts[k * width + t[p]];
        });
        if (total != nullptr)
            for (std::size_t k = 0; k < parts; ++k)
                for (std::size_t c = 0; c < width; ++c) total[c] += counts[k * width + c];
        if (per_part != nullptr) *per_part = std::move(counts);
    } else {
        if (total != nullptr)
            lms.for_each(threads, [&](std::size_t, std::int64_t, std::int64_t p) {
                __atomic_fetch_add(&total[t[p]], 1, __ATOMIC_RELAXED);
            });
        if (per_part != nullptr) per_part->clear();
    }
}

// Writes every LMS position of the text into the tail of its bucket of sa (the other slots
// already 0), in no particular order. With counts per part each part writes its own stretch of
// every bucket; otherwise the parts share one set of heads, taken atomically (large alphabets,
// whose buckets the parts rarely share).
// heads: scratch of one counter per bucket; total, when given, gets the LMS positions per bucket.
template <class Char>
void place_lms_seeds(const Char* t, std::int32_t* sa, const lms_positions& lms,
                     const std::int32_t* sizes, std::int64_t buckets, std::int32_t* heads,
                     std::int32_t* total, unsigned threads) {
    const std::size_t width = static_cast<std::size_t>(buckets);
    bucket_heads(sizes, buckets, heads, true);
    std::vector<std::int32_t> counts;
    lms_per_bucket(t, lms, buckets, threads, total, &counts);
    if (!counts.empty()) {
        // Part k's heads: below those of the parts before it.
        for (std::size_t c = 0; c < width; ++c) {
            std::int32_t head = heads[c];
            for (std::size_t k = 0; k < lms.parts().count; ++k) {
                const std::int32_t count = counts[k * width + c];
                counts[k * width + c] = head;
                head -= count;
            }
        }
        lms.for_each(threads, [&](std::size_t k, std::int64_t, std::int64_t p) {
            sa[--counts[k * width + t[p]]] = static_cast<std::int32_t>(p);
        });
    } else {
        lms.for_each(threads, [&](std::size_t, std::int64_t, std::int64_t p) {
            sa[__atomic_sub_fetch(&heads[t[p]], 1, __ATOMIC_RELAXED)] =
                static_cast<std::int32_t>(p);
        });
    }
}

// sa[0, n1) holds the LMS positions in sorted order, hence grouped by bucket; moves each group to
// the tail of its bucket and clears every other slot of sa[0, n). per_bucket: LMS positions per
// bucket; tails: scratch of one counter per bucket. A group never moves left, so moving the last
// group first overwrites nothing unread.
inline void move_sorted_lms_to_tails(std::int32_t* sa, std::int64_t n, const std::int32_t* sizes,
                                     const std::int32_t* per_bucket, std::int64_t count,
                                     std::int32_t* tails, unsigned threads) {
    const std::size_t buckets = static_cast<std::size_t>(count);
    bucket_heads(sizes, count, tails, true);
    std::int64_t from = 0;
    for (std::size_t c = 0; c < buckets; ++c) from += per_bucket[c];
    for (std::size_t c = buckets; c-- > 0;) {
        from -= per_bucket[c];
        // Backwards, as the group may overlap its new place; most groups are short.
        std::int32_t* to = sa + tails[c] - per_bucket[c];
        if (to != sa + from)
            for (std::int32_t j = per_bucket[c]; j-- > 0;) to[j] = sa[from + j];
    }
    // The slots before each bucket's group: [tail - size, tail - group), in increasing order.
    const part_ranges parts = part_ranges::cut(0, n, threads, std::int64_t{1} << 18);
    for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
        std::size_t c = static_cast<std::size_t>(
            std::upper_bound(tails, tails + buckets, static_cast<std::int32_t>(lo)) - tails);
        for (; c < buckets && tails[c] - sizes[c] < hi; ++c) {
            const std::int64_t first = std::max<std::int64_t>(lo, tails[c] - sizes[c]);
            const std::int64_t last = std::min<std::int64_t>(hi, tails[c] - per_bucket[c]);
            if (first < last) std::fill(sa + first, sa + last, 0);
        }
    });
}

}  // namespace induced_sort_detail

#endif
