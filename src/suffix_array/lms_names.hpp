// The reduced problem of induced sorting: every LMS substring (from an LMS position up to and
// including the next one) gets the rank of its distinct value among them as a name, and the
// names in text order form the reduced text, whose suffix array orders the LMS suffixes.
#ifndef VELMOR_SUFFIX_ARRAY_LMS_NAMES_HPP
#define VELMOR_SUFFIX_ARRAY_LMS_NAMES_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "suffix_array/compaction.hpp"
#include "suffix_array/induced_parts.hpp"
#include "suffix_array/lms_scan.hpp"

namespace induced_sort_detail {

// Sorted LMS positions read ahead whose text and length are prefetched.
constexpr std::int64_t name_prefetch = 32;

// sa[0, n1) holds the n1 LMS positions of t[0, n) ordered by their LMS substrings (n1 <= n / 2).
// Names them and leaves the reduced text in sa[n - n1, n) and sa[0, n1) as it was; returns the
// number of distinct names. Uses sa[n1, n) as room: LMS positions are at least two apart, so
// position p has slot n1 + p / 2 of its own.
template <class Char>
std::int64_t name_lms_substrings(const Char* t, std::int64_t n, std::int32_t* sa, std::int64_t n1,
                                 const lms_positions& lms, unsigned threads) {
    std::int32_t* room = sa + n1;
    const std::int64_t room_size = n - n1;
    {
        const part_ranges parts = part_ranges::cut(0, room_size, threads);
        for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
            std::fill(room + lo, room + hi, -1);
        });
    }
    // The length of each LMS substring; the last one runs into the sentinel and so exceeds n.
    lms.for_each_with_next(threads, [&](std::int64_t p, std::int64_t next) {
        room[p / 2] = static_cast<std::int32_t>(next - p + 1);
    });
    // Whether the substrings at p and q, of lengths lp and lq, are equal; one that runs into the
    // sentinel equals none.
    auto same = [&](std::int32_t p, std::int32_t lp, std::int32_t q, std::int32_t lq) {
        if (lp != lq || p + lp > n || q + lq > n) return false;
        for (std::int32_t j = 0; j < lp; ++j)
            if (t[p + j] != t[q + j]) return false;
        return true;
    };

    // Every part marks (as ~p) the entries whose substring differs from the one before, then
    // numbers its own entries; the lengths are only read in the first step. A single part names
    // its entries at once.
    const part_ranges parts = part_ranges::cut(0, n1, threads, std::int64_t{1} << 14);
    const bool at_once = parts.count == 1;
    std::vector<std::int32_t> before(parts.count, -1);
    std::vector<std::int32_t> before_length(parts.count, 0);
    for (std::size_t k = 1; k < parts.count; ++k) {
        before[k] = sa[parts.begin(k) - 1];
        before_length[k] = room[before[k] / 2];
    }
    std::vector<std::int64_t> news(parts.count);
    for_each_part(parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
        std::int32_t previous = before[k];
        std::int32_t previous_length = before_length[k];
        std::int64_t count = 0;
        for (std::int64_t i = lo; i < hi; ++i) {
            if (i + name_prefetch < hi) {
                const std::int32_t later = sa[i + name_prefetch];
                __builtin_prefetch(room + later / 2, 1);
                __builtin_prefetch(t + later);
            }
            const std::int32_t p = sa[i];
            const std::int32_t length = room[p / 2];
            if (previous < 0 || !same(previous, previous_length, p, length)) {
                if (!at_once) sa[i] = ~p;
                ++count;
            }
            if (at_once) room[p / 2] = static_cast<std::int32_t>(count - 1);
            previous = p;
            previous_length = length;
        }
        news[k] = count;
    });
    std::vector<std::int64_t> first_name(parts.count);
    std::int64_t names = 0;
    for (std::size_t k = 0; k < parts.count; ++k) {
        first_name[k] = names;
        names += news[k];
    }
    if (!at_once) {
        for_each_part(parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
            std::int64_t name = first_name[k] - 1;
            for (std::int64_t i = lo; i < hi; ++i) {
                if (i + name_prefetch < hi) {
                    const std::int32_t later = sa[i + name_prefetch];
                    __builtin_prefetch(room + (later < 0 ? ~later : later) / 2, 1);
                }
                std::int32_t p = sa[i];
                if (p < 0) {
                    p = ~p;
                    sa[i] = p;
                    ++name;
                }
                room[p / 2] = static_cast<std::int32_t>(name);
            }
        });
    }
    compact_to_back(room, room_size, threads);
    return names;
}

}  // namespace induced_sort_detail

#endif
