// One level of induced sorting and the recursion on the reduced text; see induced_sort.hpp.
#include "suffix_array/induced_sort.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "suffix_array/bucket_heads.hpp"
#include "suffix_array/compaction.hpp"
#include "suffix_array/induce_pass.hpp"
#include "suffix_array/induced_parts.hpp"
#include "suffix_array/lms_names.hpp"
#include "suffix_array/lms_scan.hpp"
#include "suffix_array/lms_seeds.hpp"
#include "suffix_array/prefix_doubling.hpp"

namespace induced_sort_detail {
namespace {

// Below this length a level runs on the calling thread only: starting helpers would cost more.
constexpr std::int64_t parallel_from = std::int64_t{1} << 15;
// Entries per thread of an induce block.
constexpr std::int64_t block_per_thread = std::int64_t{1} << 17;

void fill_parallel(std::int32_t* a, std::int64_t length, std::int32_t value, unsigned threads) {
    const part_ranges parts = part_ranges::cut(0, length, threads, std::int64_t{1} << 18);
    for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
        std::fill(a + lo, a + hi, value);
    });
}

// Reduced texts of at most this many names are sorted as 16-bit characters: half the memory
// that the induce passes read at random.
constexpr std::int64_t narrow_names = std::int64_t{1} << 16;

// The names text[0, n) (each below narrow_names) rewritten in place as 16-bit characters at the
// start of the same storage. One thread, front to back: each character is written no later than
// its name is read. The bytes are moved with memcpy, as the storage is the caller's int32 array.
const std::uint16_t* narrowed(std::int32_t* text, std::int64_t n) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(text);
    for (std::int64_t i = 0; i < n; ++i) {
        std::int32_t name;
        std::memcpy(&name, bytes + 4 * i, 4);
        const std::uint16_t character = static_cast<std::uint16_t>(name);
        std::memcpy(bytes + 2 * i, &character, 2);
    }
    return reinterpret_cast<const std::uint16_t*>(text);
}

// One pair of induce passes.
template <induce_goal Goal, class Char>
void induce(const Char* t, std::int64_t n, std::int32_t* sa, const std::int32_t* sizes,
            std::int64_t buckets, std::int32_t* heads, induce_buffer<Char>& buffer,
            unsigned threads) {
    bucket_heads(sizes, buckets, heads, false);
    induce_pass<Goal, true>(t, n, sa, heads, buckets, buffer, threads);
    bucket_heads(sizes, buckets, heads, true);
    induce_pass<Goal, false>(t, n, sa, heads, buckets, buffer, threads);
}

// The threads from which the reduced text is first tried by prefix doubling: on fewer the
// induce passes, which then wait for no one, are faster.
constexpr unsigned doubling_threads = 8;

// Fills sa[0, n) with the suffix array of t[0, n), whose characters are below `buckets`.
// room[0, room_size) is spare memory the level may use for its counters. doubling: whether the
// reduced text is first tried by prefix doubling (at the first level only: a text that made it
// give up gives reduced texts as repetitive).
template <class Char>
void sort_level(const Char* t, std::int64_t n, std::int32_t* sa, std::int64_t buckets,
                unsigned threads, std::int32_t* room, std::int64_t room_size, bool doubling) {
    if (n <= 1) {
        if (n == 1) sa[0] = 0;
        return;
    }
    if (n < parallel_from) threads = 1;
    // Blocks long enough beside the alphabet to be placed on all threads (see induce_pass.hpp).
    const std::int64_t per_thread = 8 * buckets <= 8 * block_per_thread
                                        ? std::max(block_per_thread, 8 * buckets)
                                        : block_per_thread;
    std::int64_t block = std::min(n, per_thread * static_cast<std::int64_t>(threads));
    // Without blocks placed on all threads (see induce_pass.hpp) the short ones suffice.
    if (buckets * static_cast<std::int64_t>(threads) > block / 4)
        block = std::min(n, fetched_ahead_block);
    fill_parallel(sa, n, 0, threads);
    const lms_positions lms(t, n, threads);
    const std::int64_t n1 = lms.total();
    // Bucket sizes, heads and LMS positions per bucket. The recursion uses the same room, so
    // counters kept there are counted again after it.
    const level_counters counters(buckets, 3, room, room_size);
    std::int32_t* sizes = counters[0];
    std::int32_t* heads = counters[1];
    std::int32_t* per_bucket = counters[2];
    bucket_sizes(t, n, buckets, threads, sizes);
    if (n1 > 0) {
        place_lms_seeds(t, sa, lms, sizes, buckets, heads,
                        counters.in_room() ? nullptr : per_bucket, threads);
        {
            induce_buffer<Char> buffer(block);
            induce<induce_goal::sort_lms>(t, n, sa, sizes, buckets, heads, buffer, threads);
        }
        // The sorted LMS positions were left as ~p; ~0 (position 0, never LMS) is dropped.
        compact_to_front(sa, n, threads, [](std::int32_t v) { return v < -1 ? ~v : -1; });
        const std::int64_t names = name_lms_substrings(t, n, sa, n1, lms, threads);
        const std::int32_t* reduced = sa + n - n1;
        // The recursion's room: what this level leaves between the reduced suffix array and the
        // reduced text, or this level's own room when that is larger.
        std::int32_t* below = sa + n1;
        std::int64_t below_size = n - 2 * n1;
        if (below_size < room_size) {
            below = room;
            below_size = room_size;
        }
        if (names < n1 && doubling && threads >= doubling_threads && below_size >= n1 &&
            doubled_suffix_array(reduced, n1, names, sa, below, threads)) {
            // sa[0, n1) holds the reduced suffix array.
        } else if (names <= narrow_names && names < n1) {
            sort_level(narrowed(sa + n - n1, n1), n1, sa, names, threads, below, below_size, false);
        } else if (names < n1) {
            sort_level(reduced, n1, sa, names, threads, below, below_size, false);
        } else {
            const part_ranges parts = part_ranges::cut(0, n1, threads);
            for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
                for (std::int64_t i = lo; i < hi; ++i)
                    sa[reduced[i]] = static_cast<std::int32_t>(i);
            });
        }
        // The LMS positions in text order take the reduced text's place, then the reduced
        // suffix array is turned into LMS positions.
        std::int32_t* positions = sa + n - n1;
        lms.for_each(threads, [&](std::size_t, std::int64_t index, std::int64_t p) {
            positions[index] = static_cast<std::int32_t>(p);
        });
        {
            const part_ranges parts = part_ranges::cut(0, n1, threads);
            for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
                for (std::int64_t i = lo; i < hi; ++i) {
                    if (i + text_prefetch < hi)
                        __builtin_prefetch(positions + sa[i + text_prefetch]);
                    sa[i] = positions[sa[i]];
                }
            });
        }
        if (counters.in_room()) {
            bucket_sizes(t, n, buckets, threads, sizes);
            lms_per_bucket(t, lms, buckets, threads, per_bucket, nullptr);
        }
        move_sorted_lms_to_tails(sa, n, sizes, per_bucket, buckets, heads, threads);
    }
    induce_buffer<Char> buffer(block);
    induce<induce_goal::final_order>(t, n, sa, sizes, buckets, heads, buffer, threads);
}

}  // namespace
}  // namespace induced_sort_detail

namespace velmor {

void induced_suffix_array(const unsigned char* text, std::uint32_t n, std::int32_t* sa,
                          unsigned threads) {
    if (n > induced_sort_longest_text)
        throw std::length_error("induced_suffix_array: text longer than 2^31 - 2 bytes");
    induced_sort_detail::sort_level(text, static_cast<std::int64_t>(n), sa, 256,
                                    std::max(1u, threads), nullptr, 0, true);
}

}  // namespace velmor
