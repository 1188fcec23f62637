// Order-keeping compaction of an int32 array on all threads: each part first packs its own kept
// entries against one of its ends, then the packed runs are moved together in order by one thread
// (a move of at most the array, far cheaper than the tests that chose the entries).
#ifndef VELMOR_SUFFIX_ARRAY_COMPACTION_HPP
#define VELMOR_SUFFIX_ARRAY_COMPACTION_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "suffix_array/induced_parts.hpp"

namespace induced_sort_detail {

// Packs keep(a[i]) for the entries a[i] of a[0, length) with keep(a[i]) >= 0 into a[0, count) in
// their order and returns count; what lies beyond is unspecified.
template <class Keep>
std::int64_t compact_to_front(std::int32_t* a, std::int64_t length, unsigned threads, Keep keep) {
    const part_ranges parts = part_ranges::cut(0, length, threads);
    std::vector<std::int64_t> kept(parts.count);
    for_each_part(parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
        std::int64_t out = lo;
        for (std::int64_t i = lo; i < hi; ++i) {
            // Written always, kept only by moving on: no branch to mispredict.
            const std::int32_t value = keep(a[i]);
            a[out] = value;
            out += value >= 0;
        }
        kept[k] = out - lo;
    });
    std::int64_t at = 0;
    for (std::size_t k = 0; k < parts.count; ++k) {
        if (at != parts.begin(k))
            std::memmove(a + at, a + parts.begin(k), static_cast<std::size_t>(kept[k]) * 4);
        at += kept[k];
    }
    return at;
}

// Packs the entries a[i] >= 0 of a[0, length) into a[length - count, length) in their order and
// returns count; what lies before is unspecified.
inline std::int64_t compact_to_back(std::int32_t* a, std::int64_t length, unsigned threads) {
    const part_ranges parts = part_ranges::cut(0, length, threads);
    std::vector<std::int64_t> kept(parts.count);
    for_each_part(parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
        std::int64_t out = hi;
        for (std::int64_t i = hi; i-- > lo;) {
            const std::int32_t value = a[i];
            a[out - 1] = value;
            out -= value >= 0;
        }
        kept[k] = hi - out;
    });
    std::int64_t at = length;
    for (std::size_t k = parts.count; k-- > 0;) {
        const std::int64_t from = parts.end(k) - kept[k];
        at -= kept[k];
        if (at != from) std::memmove(a + at, a + from, static_cast<std::size_t>(kept[k]) * 4);
    }
    return length - at;
}

}  // namespace induced_sort_detail

#endif
