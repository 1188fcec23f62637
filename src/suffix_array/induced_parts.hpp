// Pieces of the linear passes of the induced sorter: a range cut into nearly equal parts, each
// handed to one call of velmor::parallel_for, so that a pass over the text or the array runs on
// all threads while every part keeps its own order.
#ifndef VELMOR_SUFFIX_ARRAY_INDUCED_PARTS_HPP
#define VELMOR_SUFFIX_ARRAY_INDUCED_PARTS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "parallel/parallel_for.hpp"

namespace induced_sort_detail {

// [first, first + length) cut into `count` parts; part k is [begin(k), begin(k + 1)). Every
// boundary but the last is first plus a multiple of `unit`.
struct part_ranges {
    std::int64_t first = 0;
    std::int64_t length = 0;
    std::size_t count = 1;
    std::int64_t unit = 1;

    // Parts for `threads` threads, `per_thread` per thread so that a slow one is caught up, none
    // shorter than `least` entries (except when the range is shorter).
    static part_ranges cut(std::int64_t first, std::int64_t length, unsigned threads,
                           std::int64_t least = std::int64_t{1} << 16, std::int64_t unit = 1,
                           std::int64_t per_thread = 4) {
        const std::int64_t wanted = threads <= 1 ? 1 : per_thread * std::int64_t{threads};
        const std::int64_t most =
            std::max<std::int64_t>(1, length / std::max<std::int64_t>(1, least));
        return {first, length, static_cast<std::size_t>(std::min(wanted, most)), unit};
    }
    std::int64_t begin(std::size_t k) const {
        const std::int64_t units = (length + unit - 1) / unit;
        return first + std::min(length, unit * (units * static_cast<std::int64_t>(k) /
                                                static_cast<std::int64_t>(count)));
    }
    std::int64_t end(std::size_t k) const { return begin(k + 1); }
};

// Runs work(k, begin, end) for every part, on up to `threads` threads.
inline void for_each_part(
    const part_ranges& parts, unsigned threads,
    const std::function<void(std::size_t, std::int64_t, std::int64_t)>& work) {
    velmor::parallel_for(parts.count, threads,
                         [&](std::size_t k) { work(k, parts.begin(k), parts.end(k)); });
}

}  // namespace induced_sort_detail

#endif
