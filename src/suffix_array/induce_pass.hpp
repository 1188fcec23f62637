// The two induce passes of induced sorting, over a block of the array at a time.
//
// Entries carry their state in the sign: a positive entry still has to induce its left
// neighbour in the pass that reads it, a negative one (~p) does not (its neighbour belongs to the
// other pass, or it has none), 0 is an empty slot. The L pass reads left to right and puts each
// L-type left neighbour at the head of its bucket, the S pass reads right to left and puts each
// S-type left neighbour at the tail of its bucket; whether that neighbour's own left neighbour is
// of the same type follows from two characters alone, so no type array is kept.
//
// Each block is read in two steps. First, on all threads, every entry already present in the
// block has its left neighbour's character and induced entry fetched into a buffer: these are the
// reads that miss the cache. Then one thread walks the block in order and writes the buffered
// entries to their buckets; a slot that was still empty when the block was fetched (filled by an
// entry of the same block, or of the block before while this one was fetched) is read and handled
// directly. The result is that of a plain scan. While one thread places a block the others fetch
// the next, so slots of the array are read and written with relaxed atomic accesses.
#ifndef VELMOR_SUFFIX_ARRAY_INDUCE_PASS_HPP
#define VELMOR_SUFFIX_ARRAY_INDUCE_PASS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "suffix_array/induced_parts.hpp"
#include "suffix_array/pass_team.hpp"

namespace induced_sort_detail {

// What the passes leave behind. sort_lms: only the LMS substrings are being ordered; the L pass
// leaves the L entries that the S pass needs, the S pass leaves the sorted LMS positions as ~p
// and every other slot 0 (or ~0 for position 0). final_order: every slot ends holding its suffix.
enum class induce_goal { sort_lms, final_order };

// The block length of a pass that fetches one block while it places the one before.
constexpr std::int64_t fetched_ahead_block = std::int64_t{1} << 16;

// The buffer of fetched characters and induced entries (0: nothing fetched): one block of up to
// `block` entries, or two halves of fetched_ahead_block entries for a pass that fetches ahead.
template <class Char>
struct induce_buffer {
    std::int64_t entries;  // the longest block
    std::int64_t half;     // the block length when fetching ahead
    std::vector<Char> characters;
    std::vector<std::int32_t> induced;
    explicit induce_buffer(std::int64_t block)
        : entries(block),
          half(std::min(block, fetched_ahead_block)),
          characters(static_cast<std::size_t>(std::max(block, 2 * half))),
          induced(characters.size()) {}
    std::int64_t block() const { return entries; }
    Char* character(int which) { return characters.data() + which * half; }
    std::int32_t* entry(int which) { return induced.data() + which * half; }
};

// Slots of the array, shared by the thread placing a block and those fetching the next.
inline std::int32_t load_slot(const std::int32_t* slot) {
    return __atomic_load_n(slot, __ATOMIC_RELAXED);
}
inline void store_slot(std::int32_t* slot, std::int32_t value) {
    __atomic_store_n(slot, value, __ATOMIC_RELAXED);
}

// Entries read ahead whose text is prefetched.
constexpr std::int64_t text_prefetch = 96;
// Buckets beyond which the bucket heads no longer stay in the cache and are prefetched.
constexpr std::int64_t cached_buckets = std::int64_t{1} << 14;
// The shortest block worth placing on all threads; shorter stretches are placed by one.
constexpr std::int64_t shortest_parallel_block = std::int64_t{1} << 14;
// The longest block placed by one thread when blocks may be placed by all.
constexpr std::int64_t single_placed_block = std::int64_t{1} << 16;

// Prefetches the text just before position v, whatever v holds (an empty slot or ~p as well):
// the address is computed as an integer, as it may lie outside the text.
template <class Char>
inline void prefetch_before(const Char* t, std::int32_t v) {
    const std::uintptr_t at =
        reinterpret_cast<std::uintptr_t>(t) +
        static_cast<std::uintptr_t>(static_cast<std::intptr_t>(v) - 2) * sizeof(Char);
    __builtin_prefetch(reinterpret_cast<const void*>(at));
}

// The entry that induces p in the L pass: ~p when p's left neighbour is not L (or p is 0).
template <class Char>
inline std::int32_t l_entry(const Char* t, std::int32_t p, Char c) {
    return p > 0 && t[p - 1] >= c ? p : ~p;
}
// The entry that induces p in the S pass: ~p when p's left neighbour is not S (or p is 0).
template <class Char>
inline std::int32_t s_entry(const Char* t, std::int32_t p, Char c) {
    return p > 0 && t[p - 1] <= c ? p : ~p;
}

// The direction of a pass and what it does to the entries it reads.
template <induce_goal Goal, bool Left>
struct pass_rules {
    template <class Char>
    static std::int32_t induced(const Char* t, std::int32_t p, Char c) {
        return Left ? l_entry(t, p, c) : s_entry(t, p, c);
    }
    // An entry v > 0 once read.
    static std::int32_t after_inducing(std::int32_t v) {
        return Goal == induce_goal::final_order ? (Left ? ~v : v) : 0;
    }
    // An entry v < 0 once read: the L pass hands it to the S pass, the final S pass settles it.
    static std::int32_t after_passing(std::int32_t v) {
        return Left || Goal == induce_goal::final_order ? ~v : v;
    }
};

// The first step of a block: for the entries of sa[lo, hi) (read in the pass's direction),
// character[i] and entry[i] for every entry that induces (entry[i] = 0 for none), which is then
// marked as read. Settle: the block gets no entries of its own while it is read, so the entries
// that do not induce are settled now, and count[c] counts the entries induced into bucket c.
template <class Rules, bool Left, bool Settle, class Char>
void fetch(const Char* __restrict t, std::int32_t* __restrict sa, std::int64_t lo, std::int64_t hi,
           Char* __restrict character, std::int32_t* __restrict entry,
           std::int32_t* __restrict count) {
    const std::int64_t step = Left ? 1 : -1;
    const std::int64_t ahead = Left ? text_prefetch : -text_prefetch;
    for (std::int64_t k = 0, i = Left ? lo : hi - 1; k < hi - lo; ++k, i += step) {
        if (k + text_prefetch < hi - lo) prefetch_before(t, load_slot(sa + i + ahead));
        const std::int32_t v = load_slot(sa + i);
        if (v <= 0) {
            entry[i] = 0;
            if (Settle && v < 0) store_slot(sa + i, Rules::after_passing(v));
            continue;
        }
        const Char c = t[v - 1];
        character[i] = c;
        entry[i] = Rules::induced(t, v - 1, c);
        store_slot(sa + i, Rules::after_inducing(v));
        if (Settle) ++count[c];
    }
}

// The second step of a block [b, e) placed by one thread, in the pass's direction; character and
// entry are indexed from b.
template <class Rules, bool Left, class Char>
void place(const Char* t, std::int32_t* sa, std::int32_t* heads, bool prefetch_heads,
           std::int64_t b, std::int64_t e, const Char* character, const std::int32_t* entry) {
    const std::int64_t step = Left ? 1 : -1;
    for (std::int64_t k = 0, i = Left ? b : e - 1; k < e - b; ++k, i += step) {
        if (prefetch_heads && k + 16 < e - b && entry[i + 16 * step - b] != 0)
            __builtin_prefetch(heads + character[i + 16 * step - b]);
        std::int32_t w = entry[i - b];
        Char c;
        if (w != 0) {
            c = character[i - b];
        } else {
            const std::int32_t v = load_slot(sa + i);
            if (v <= 0) {
                if (v < 0) store_slot(sa + i, Rules::after_passing(v));
                continue;
            }
            c = t[v - 1];
            w = Rules::induced(t, v - 1, c);
            store_slot(sa + i, Rules::after_inducing(v));
        }
        store_slot(sa + (Left ? heads[c]++ : --heads[c]), w);
    }
}

// The pass on a team of threads (see induce_pass below).
template <induce_goal Goal, bool Left, class Char>
void induce_pass_on(const Char* t, std::int64_t n, std::int32_t* sa, std::int32_t* heads,
                    std::int64_t buckets, induce_buffer<Char>& buffer, unsigned threads,
                    pass_team& team) {
    using rules = pass_rules<Goal, Left>;
    auto for_each = [&team](const part_ranges& parts, auto work) {
        team.step(parts.count, [&](std::size_t k) { work(k, parts.begin(k), parts.end(k)); });
    };
    if (Left) {
        // The sentinel's left neighbour, the last suffix, is L and the smallest of its bucket.
        const std::int32_t p = static_cast<std::int32_t>(n - 1);
        const Char c = t[p];
        sa[heads[c]++] = l_entry(t, p, c);
    }
    Char* character = buffer.character(0);
    std::int32_t* entry = buffer.entry(0);
    const bool prefetch_heads = buckets > cached_buckets;
    // Placing on all threads costs a pass over every bucket per block: only for alphabets that
    // are small beside a block.
    const bool parallel_placing =
        threads > 1 && buckets * static_cast<std::int64_t>(threads) <= buffer.block() / 4;
    // The entries left after `done` are read in blocks of fixed length, the next fetched while
    // one thread places the current one.
    auto pipelined = [&](std::int64_t done) {
        // Short blocks: the placing thread waits only for the first fetch.
        const std::int64_t block = buffer.half;
        const std::int64_t left = n - done;
        const std::int64_t blocks = (left + block - 1) / block;
        auto bounds = [&](std::int64_t j, std::int64_t& b, std::int64_t& e) {
            b = Left ? done + j * block : std::max<std::int64_t>(0, left - (j + 1) * block);
            e = Left ? std::min(n, done + (j + 1) * block) : left - j * block;
        };
        auto fetching = [&](std::int64_t j) {
            std::int64_t b = 0;
            std::int64_t e = 0;
            bounds(j, b, e);
            const part_ranges parts = part_ranges::cut(b, e - b, threads, std::int64_t{1} << 14);
            Char* cs = buffer.character(static_cast<int>(j & 1)) - b;
            std::int32_t* es = buffer.entry(static_cast<int>(j & 1)) - b;
            return std::make_pair(parts, std::function<void(std::size_t)>([=](std::size_t k) {
                                      fetch<rules, Left, false>(t, sa, parts.begin(k), parts.end(k),
                                                                cs, es, nullptr);
                                  }));
        };
        if (blocks == 0) return;
        auto current = fetching(0);
        team.step(current.first.count, current.second);
        for (std::int64_t j = 0; j < blocks; ++j) {
            auto next = j + 1 < blocks ? fetching(j + 1) : current;
            if (j + 1 < blocks) team.start(next.first.count, next.second);
            std::int64_t b = 0;
            std::int64_t e = 0;
            bounds(j, b, e);
            place<rules, Left>(t, sa, heads, prefetch_heads, b, e,
                               buffer.character(static_cast<int>(j & 1)),
                               buffer.entry(static_cast<int>(j & 1)));
            if (j + 1 < blocks) team.finish();
            current = std::move(next);
        }
    };
    if (!parallel_placing) {
        pipelined(0);
        return;
    }
    // Several parts per thread where the alphabet allows, so that a thread slowed by another
    // program is caught up by the others.
    const std::int64_t parts_per_thread =
        buckets * 4 * static_cast<std::int64_t>(threads) <= buffer.block() / 8 ? 4 : 1;
    std::vector<std::int32_t> counts(
        static_cast<std::size_t>(parts_per_thread * threads * buckets));
    std::int64_t done = 0;     // entries read
    std::int64_t in_safe = 0;  // of them, in blocks placed on all threads
    while (done < n) {
        // Where few blocks turn out safe, fetching ahead serves better.
        if (done >= n / 8 && 2 * in_safe < done) {
            pipelined(done);
            return;
        }
        // The block [b, e) read next.
        std::int64_t b = Left ? done : std::max<std::int64_t>(0, n - done - buffer.block());
        std::int64_t e = Left ? std::min(n, done + buffer.block()) : n - done;
        std::int64_t safe_b = b;
        std::int64_t safe_e = e;
        for (std::int64_t c = 0; c < buckets; ++c) {
            if (Left && heads[c] > b) safe_e = std::min<std::int64_t>(safe_e, heads[c]);
            if (!Left && heads[c] < e) safe_b = std::max<std::int64_t>(safe_b, heads[c]);
        }
        if (safe_e - safe_b >= shortest_parallel_block) {
            const part_ranges parts = part_ranges::cut(
                safe_b, safe_e - safe_b, threads, shortest_parallel_block / 4, 1, parts_per_thread);
            for_each(parts, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
                std::int32_t* count = counts.data() + k * buckets;
                std::fill(count, count + buckets, 0);
                fetch<rules, Left, true>(t, sa, lo, hi, character - safe_b, entry - safe_b, count);
            });
            // Each part's stretch of each bucket, in the order of the pass.
            for (std::int64_t c = 0; c < buckets; ++c) {
                for (std::size_t j = 0; j < parts.count; ++j) {
                    std::int32_t& count = counts[(Left ? j : parts.count - 1 - j) * buckets + c];
                    const std::int32_t entries = count;
                    count = heads[c];
                    heads[c] += Left ? entries : -entries;
                }
            }
            for_each(parts, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
                std::int32_t* at = counts.data() + k * buckets;
                const Char* cs = character - safe_b;
                const std::int32_t* es = entry - safe_b;
                if (Left) {
                    for (std::int64_t i = lo; i < hi; ++i)
                        if (es[i] != 0) sa[at[cs[i]]++] = es[i];
                } else {
                    for (std::int64_t i = hi; i-- > lo;)
                        if (es[i] != 0) sa[--at[cs[i]]] = es[i];
                }
            });
            done += safe_e - safe_b;
            in_safe += safe_e - safe_b;
            continue;
        }
        // A block placed by one thread reaches only a little way, the next may be safe.
        const std::int64_t shorter = std::min(e - b, single_placed_block);
        if (Left) {
            e = b + shorter;
        } else {
            b = e - shorter;
        }
        const part_ranges parts = part_ranges::cut(b, e - b, threads, std::int64_t{1} << 14);
        for_each(parts, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
            fetch<rules, Left, false>(t, sa, lo, hi, character - b, entry - b, nullptr);
        });
        place<rules, Left>(t, sa, heads, prefetch_heads, b, e, character, entry);
        done += e - b;
    }
}

// One pass over sa[0, n), left to right (Left) or right to left; heads[c] is the first slot of
// bucket c (Left) or one past its last.
//
// A block into which none of its own entries can be induced (no bucket that can still grow has
// its head inside it) is read and placed on all threads: each part counts its entries per bucket,
// the counts give each part its own stretch of every bucket, and each part then places its
// entries there. Any other block is fetched on all threads and placed by one, reading directly
// the slots filled meanwhile.
template <induce_goal Goal, bool Left, class Char>
void induce_pass(const Char* t, std::int64_t n, std::int32_t* sa, std::int32_t* heads,
                 std::int64_t buckets, induce_buffer<Char>& buffer, unsigned threads) {
    pass_team::run(threads, [&](pass_team& team) {
        induce_pass_on<Goal, Left>(t, n, sa, heads, buckets, buffer, threads, team);
    });
}

}  // namespace induced_sort_detail

#endif
