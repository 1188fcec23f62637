// Bucket boundaries of induced sorting: for every character, the first slot of its bucket or one
// past its last, counted on all threads.
#ifndef VELMOR_SUFFIX_ARRAY_BUCKET_HEADS_HPP
#define VELMOR_SUFFIX_ARRAY_BUCKET_HEADS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "suffix_array/induced_parts.hpp"

namespace induced_sort_detail {

// A histogram per part while they take at most this many counters together; beyond, atomic
// increments of one histogram (whose characters then rarely meet).
constexpr std::int64_t histogram_counters = std::int64_t{1} << 20;

// Sets sizes[c] to how often character c occurs in t[0, n), for every c below `buckets`.
template <class Char>
void bucket_sizes(const Char* t, std::int64_t n, std::int64_t buckets, unsigned threads,
                  std::int32_t* sizes) {
    const part_ranges parts = part_ranges::cut(0, n, threads, std::int64_t{1} << 18, 1, 1);
    std::fill(sizes, sizes + buckets, 0);
    std::int32_t* heads = sizes;
    if (parts.count == 1 && buckets > 256) {
        for (std::int64_t i = 0; i < n; ++i) ++heads[t[i]];
    } else if (4 * buckets * static_cast<std::int64_t>(parts.count) <= histogram_counters) {
        std::vector<std::vector<std::int32_t>> counts(parts.count);
        for_each_part(parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
            // Four interleaved histograms, so that runs of one character do not wait on one
            // counter.
            counts[k].assign(static_cast<std::size_t>(4 * buckets), 0);
            std::int32_t* count = counts[k].data();
            std::int64_t i = lo;
            for (; i + 4 <= hi; i += 4) {
                ++count[t[i]];
                ++count[buckets + t[i + 1]];
                ++count[2 * buckets + t[i + 2]];
                ++count[3 * buckets + t[i + 3]];
            }
            for (; i < hi; ++i) ++count[t[i]];
        });
        for (const auto& count : counts)
            for (std::int64_t c = 0; c < 4 * buckets; ++c) heads[c % buckets] += count[c];
    } else {
        for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
            for (std::int64_t i = lo; i < hi; ++i)
                __atomic_fetch_add(&heads[t[i]], 1, __ATOMIC_RELAXED);
        });
    }
}

// Sets heads[c] to the first slot of bucket c (tails false) or one past its last (tails true).
inline void bucket_heads(const std::int32_t* sizes, std::int64_t buckets, std::int32_t* heads,
                         bool tails) {
    std::int32_t sum = 0;
    for (std::int64_t c = 0; c < buckets; ++c) {
        heads[c] = tails ? sum + sizes[c] : sum;
        sum += sizes[c];
    }
}

// The arrays of one counter per character that a level needs at once (bucket sizes, heads and
// the like): in spare room of the caller's suffix array when there is enough, else owned here.
class level_counters {
  public:
    level_counters(std::int64_t buckets, std::int64_t arrays, std::int32_t* room,
                   std::int64_t room_size)
        : m_buckets(buckets) {
        if (buckets * arrays <= room_size) {
            m_base = room;
        } else {
            m_owned.reset(new std::int32_t[static_cast<std::size_t>(buckets * arrays)]);
            m_base = m_owned.get();
        }
    }
    std::int32_t* operator[](std::int64_t k) const { return m_base + k * m_buckets; }
    // Whether they live in the room, which the next level down uses too.
    bool in_room() const { return !m_owned; }

  private:
    std::int64_t m_buckets;
    std::unique_ptr<std::int32_t[]> m_owned;  // when the room is too small
    std::int32_t* m_base = nullptr;
};

}  // namespace induced_sort_detail

#endif
