// The suffix array of the reduced text of induced sorting by prefix doubling, on all threads.
//
// The induce passes of the reduced levels place their entries one after the other: their
// alphabet of names is too large for blocks placed on all threads, so on many CPUs the levels
// below the first take most of a sort. Prefix doubling works on groups of suffixes that share a
// prefix of h names, each group apart from every other: the suffixes of a group are ordered by
// the group of the suffix h names on, which orders them by 2h names. Only groups of more than
// one suffix are visited again, so on the reduced texts of genomes (distinct within a few dozen
// names) a few rounds settle nearly everything. A text whose suffixes share long prefixes
// (periodic, or many copies of one sequence) would take many rounds: after a bounded amount of
// work the doubling gives up, and the caller sorts the text as before. The array is the same
// either way, since a text has one suffix array.
#ifndef VELMOR_SUFFIX_ARRAY_PREFIX_DOUBLING_HPP
#define VELMOR_SUFFIX_ARRAY_PREFIX_DOUBLING_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "suffix_array/induced_parts.hpp"

namespace induced_sort_detail {

// Names of the reduced texts the doubling takes: more would make its first counting sort long.
constexpr std::int64_t doubling_names = std::int64_t{1} << 18;
// The visits of suffixes after which it gives up, in multiples of the text's length.
constexpr std::int64_t doubling_work = 8;

// A group of suffixes sharing their first h names: sa[start, start + size), size at least 2.
struct doubling_group {
    std::int32_t start;
    std::int32_t size;
};

// The prefix of names whose repeats the doubling is judged by, the positions sampled, and the
// share of them (in 1/1024) whose prefix occurs elsewhere beyond which it is not tried: each
// such suffix takes more than log2(prefix) rounds. Rounds run on all threads and the induce
// passes largely on one, so more threads pay for more rounds: measured, the doubling was faster
// on 8 threads for texts of genomes 5-10 % apart (hardly a repeat), and from 12 threads also
// for genomes 2 % apart (40-55 % repeated), but never for nearly identical ones (99 %).
constexpr std::int64_t judged_prefix = 32;
constexpr std::int64_t judged_positions = std::int64_t{1} << 14;
constexpr std::int64_t most_repeated = 64;
constexpr unsigned many_threads = 12;
constexpr std::int64_t most_repeated_on_many = 768;

// Whether r[0, n) is long enough to judge and at most most / 1024 of its positions have their
// first judged_prefix names occurring elsewhere too, by their hashes: positions at equal steps,
// each counted against every position of the text. A rare false match of hashes only changes
// the choice of method, never the array.
inline bool soon_distinct(const std::int32_t* r, std::int64_t n, std::int64_t most,
                          unsigned threads) {
    const std::int64_t positions = n - judged_prefix + 1;
    if (positions < 2 * judged_positions) return false;
    constexpr std::uint64_t base = 0x100000001b3ull;
    std::uint64_t top = 1;  // base^(judged_prefix - 1)
    for (std::int64_t j = 1; j < judged_prefix; ++j) top *= base;
    auto hash_at = [&](std::int64_t i) {
        std::uint64_t h = 0;
        for (std::int64_t j = 0; j < judged_prefix; ++j)
            h = h * base + static_cast<std::uint64_t>(r[i + j]) + 1;
        return h;
    };
    // The sampled hashes in an open table of twice as many slots, each with its count; the slot
    // of a hash, or the empty one where it would go (filled before the scan, read only in it).
    constexpr std::size_t slots = 2 * static_cast<std::size_t>(judged_positions);
    std::vector<std::uint64_t> keys(slots, 0);
    std::vector<std::uint32_t> seen(slots, 0);
    auto slot_of = [&](std::uint64_t h) {
        std::size_t at = static_cast<std::size_t>((h * 0x9e3779b97f4a7c15ull) >> 49);
        while (keys[at] != 0 && keys[at] != h) at = (at + 1) & (slots - 1);
        return at;
    };
    const std::int64_t stride = positions / judged_positions;
    std::vector<std::size_t> sampled(static_cast<std::size_t>(judged_positions));
    for (std::int64_t k = 0; k < judged_positions; ++k) {
        const std::uint64_t h = hash_at(k * stride) | 1;  // never 0, the empty slot
        const std::size_t at = slot_of(h);
        keys[at] = h;
        sampled[static_cast<std::size_t>(k)] = at;
    }
    // A bit per slice of the hashes, set for those sampled: most positions are passed over
    // after one read of it.
    std::vector<std::uint64_t> filter(std::size_t{1} << 14, 0);
    auto slice_of = [](std::uint64_t h) {
        return static_cast<std::size_t>((h * 0xc2b2ae3d27d4eb4full) >> 44);
    };
    for (const std::size_t at : sampled)
        filter[slice_of(keys[at]) / 64] |= std::uint64_t{1} << (slice_of(keys[at]) % 64);
    const part_ranges parts = part_ranges::cut(0, positions, threads, std::int64_t{1} << 16);
    for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
        std::uint64_t h = hash_at(lo);
        for (std::int64_t i = lo; i < hi; ++i) {
            if (i > lo) {
                h = (h - (static_cast<std::uint64_t>(r[i - 1]) + 1) * top) * base +
                    static_cast<std::uint64_t>(r[i + judged_prefix - 1]) + 1;
            }
            const std::uint64_t key = h | 1;
            if ((filter[slice_of(key) / 64] >> (slice_of(key) % 64) & 1) == 0) continue;
            const std::size_t at = slot_of(key);
            if (keys[at] == key) __atomic_fetch_add(&seen[at], 1u, __ATOMIC_RELAXED);
        }
    });
    std::int64_t repeated = 0;
    for (const std::size_t at : sampled) repeated += seen[at] > 1;
    return repeated * 1024 <= most * judged_positions;
}

// A suffix with its sort key, the key in the high half (one more than the rank, 0 past the
// end): one compare of integers orders them.
inline std::uint64_t keyed_suffix(std::int32_t key, std::int32_t p) {
    return std::uint64_t{static_cast<std::uint32_t>(key + 1)} << 32 | static_cast<std::uint32_t>(p);
}
inline std::int32_t key_of(std::uint64_t keyed) { return static_cast<std::int32_t>(keyed >> 32); }
inline std::int32_t suffix_of(std::uint64_t keyed) { return static_cast<std::int32_t>(keyed); }

inline void sort_keyed(std::vector<std::uint64_t>& keyed) {
    if (keyed.size() > 24) {
        std::sort(keyed.begin(), keyed.end());
        return;
    }
    for (std::size_t k = 1; k < keyed.size(); ++k) {
        const std::uint64_t moved = keyed[k];
        std::size_t at = k;
        for (; at > 0 && keyed[at - 1] > moved; --at) keyed[at] = keyed[at - 1];
        keyed[at] = moved;
    }
}

// Sorts the suffixes of r[0, n) (names below `names`; past the end a sentinel smaller than every
// name) into sa[0, n). rank: room for n entries, never read before it is written. False, with
// sa and rank unspecified and r untouched, when it gave up.
inline bool doubled_suffix_array(const std::int32_t* r, std::int64_t n, std::int64_t names,
                                 std::int32_t* sa, std::int32_t* rank, unsigned threads) {
    const std::int64_t most = threads >= many_threads ? most_repeated_on_many : most_repeated;
    if (names > doubling_names || !soon_distinct(r, n, most, threads)) return false;
    // Rank of a suffix: the first slot of its group in sa, as sorted so far.
    // First the groups of two names, by counting sorts that keep the order they are given: of
    // the positions by their second name (the sentinel, below every name, after the last one)
    // into rank as scratch, then of those by their first name into sa.
    const part_ranges parts = part_ranges::cut(0, n, threads, std::int64_t{1} << 16, 64, 1);
    auto second = [&](std::int64_t p) { return p + 1 < n ? r[p + 1] : -1; };
    auto stable_sort = [&](std::size_t buckets, auto position_at, auto bucket_of,
                           std::int32_t* out) {
        std::vector<std::int32_t> counts(parts.count * buckets, 0);
        // The names read lie anywhere in the text for the second sort: fetched early.
        auto fetch = [&](std::int64_t i, std::int64_t hi) {
            if (i + 16 < hi) __builtin_prefetch(r + position_at(i + 16));
        };
        for_each_part(parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
            std::int32_t* count = counts.data() + k * buckets;
            for (std::int64_t i = lo; i < hi; ++i) {
                fetch(i, hi);
                ++count[bucket_of(position_at(i))];
            }
        });
        std::int32_t at = 0;
        for (std::size_t c = 0; c < buckets; ++c) {
            for (std::size_t k = 0; k < parts.count; ++k) {
                const std::int32_t count = counts[k * buckets + c];
                counts[k * buckets + c] = at;
                at += count;
            }
        }
        for_each_part(parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
            std::int32_t* next = counts.data() + k * buckets;
            for (std::int64_t i = lo; i < hi; ++i) {
                fetch(i, hi);
                const std::int32_t p = position_at(i);
                out[next[bucket_of(p)]++] = p;
            }
        });
    };
    const std::size_t width = static_cast<std::size_t>(names);
    stable_sort(
        width + 1, [](std::int64_t i) { return static_cast<std::int32_t>(i); },
        [&](std::int32_t p) { return static_cast<std::size_t>(second(p) + 1); }, rank);
    stable_sort(
        width, [&](std::int64_t i) { return rank[i]; },
        [&](std::int32_t p) { return static_cast<std::size_t>(r[p]); }, sa);
    // Where a group starts, one bit per slot of sa (parts hold whole words).
    std::vector<std::uint64_t> starts(static_cast<std::size_t>((n + 63) / 64), 0);
    for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
        std::int32_t before_first = lo > 0 ? r[sa[lo - 1]] : -1;
        std::int32_t before_second = lo > 0 ? second(sa[lo - 1]) : -1;
        for (std::int64_t k = lo; k < hi; ++k) {
            if (k + 16 < hi) __builtin_prefetch(r + sa[k + 16]);
            const std::int32_t first_name = r[sa[k]];
            const std::int32_t second_name = second(sa[k]);
            const bool first = k == 0 || first_name != before_first || second_name != before_second;
            starts[static_cast<std::size_t>(k / 64)] |= std::uint64_t{first} << (k % 64);
            before_first = first_name;
            before_second = second_name;
        }
    });
    // The groups of more than one suffix, and the group each part starts in.
    std::vector<doubling_group> groups;
    std::vector<std::int32_t> open_at(parts.count, 0);
    {
        std::int64_t group_start = 0;
        std::size_t part = 0;
        for (std::size_t w = 0; w < starts.size(); ++w) {
            for (; part < parts.count && parts.begin(part) <= static_cast<std::int64_t>(w) * 64;
                 ++part)
                open_at[part] = static_cast<std::int32_t>(group_start);
            for (std::uint64_t word = starts[w]; word != 0; word &= word - 1) {
                const std::int64_t k = static_cast<std::int64_t>(w) * 64 + __builtin_ctzll(word);
                if (k - group_start > 1)
                    groups.push_back({static_cast<std::int32_t>(group_start),
                                      static_cast<std::int32_t>(k - group_start)});
                group_start = k;
            }
        }
        if (n - group_start > 1)
            groups.push_back({static_cast<std::int32_t>(group_start),
                              static_cast<std::int32_t>(n - group_start)});
    }
    for_each_part(parts, threads, [&](std::size_t part, std::int64_t lo, std::int64_t hi) {
        std::int32_t first = open_at[part];
        for (std::int64_t k = lo; k < hi; ++k) {
            if ((starts[static_cast<std::size_t>(k / 64)] >> (k % 64) & 1) != 0)
                first = static_cast<std::int32_t>(k);
            rank[sa[k]] = first;
        }
    });
    starts = std::vector<std::uint64_t>();

    std::int64_t work = n;  // the counting sorts
    for (std::int64_t h = 2; !groups.empty(); h *= 2) {
        std::int64_t unsorted = 0;
        for (const doubling_group& g : groups) unsorted += g.size;
        work += unsorted;
        if (work > doubling_work * n) return false;
        // Pieces of the group list of nearly equal work, each visited by one thread in order,
        // so that the groups they leave are again in the order of sa.
        const std::size_t pieces = std::min<std::size_t>(groups.size(), std::size_t{threads} * 8);
        std::vector<std::size_t> piece_first(pieces + 1, groups.size());
        {
            std::int64_t seen = 0;
            std::size_t piece = 0;
            for (std::size_t g = 0; g < groups.size() && piece < pieces; ++g) {
                if (seen * static_cast<std::int64_t>(pieces) >=
                    unsorted * static_cast<std::int64_t>(piece))
                    piece_first[piece++] = g;
                seen += groups[g].size;
            }
            for (; piece < pieces; ++piece) piece_first[piece] = groups.size();
        }
        std::vector<std::vector<doubling_group>> left(pieces);
        // The slots of a piece's groups in order, `ahead` slots before a visit: the rank each
        // visit reads or writes lies anywhere in the text, so it is fetched early.
        constexpr std::int32_t ahead = 16;
        struct cursor {
            const std::vector<doubling_group>& groups;
            std::size_t group, end;
            std::int32_t offset = 0;
            // The next slot, or -1 past the piece.
            std::int32_t next() {
                while (group < end && offset == groups[group].size) {
                    ++group;
                    offset = 0;
                }
                return group < end ? groups[group].start + offset++ : -1;
            }
        };
        auto fetched = [&](std::size_t piece, auto fetch) {
            cursor early{groups, piece_first[piece], piece_first[piece + 1]};
            for (std::int32_t k = 0; k < ahead; ++k) fetch(early.next());
            return early;
        };
        // Each group sorted by the rank of the suffix h names on (-1 past the end, where the
        // sentinel stands); ranks are only read in this step, so all are those of length h.
        velmor::parallel_for(pieces, threads, [&](std::size_t piece) {
            auto fetch = [&](std::int32_t slot) {
                if (slot < 0) return;
                const std::int64_t later = sa[slot] + h;
                if (later < n) __builtin_prefetch(rank + later);
            };
            cursor early = fetched(piece, fetch);
            std::vector<std::uint64_t> keyed;
            for (std::size_t g = piece_first[piece]; g < piece_first[piece + 1]; ++g) {
                const doubling_group group = groups[g];
                keyed.resize(static_cast<std::size_t>(group.size));
                for (std::int32_t k = 0; k < group.size; ++k) {
                    fetch(early.next());
                    const std::int32_t p = sa[group.start + k];
                    keyed[static_cast<std::size_t>(k)] =
                        keyed_suffix(p + h < n ? rank[p + h] : -1, p);
                }
                sort_keyed(keyed);
                // The first suffix of each new group is written as ~p, for the next step.
                std::int32_t first = 0;
                for (std::int32_t k = 0; k < group.size; ++k) {
                    const std::int32_t p = suffix_of(keyed[static_cast<std::size_t>(k)]);
                    if (k > 0 && key_of(keyed[static_cast<std::size_t>(k)]) ==
                                     key_of(keyed[static_cast<std::size_t>(k - 1)])) {
                        sa[group.start + k] = p;
                        continue;
                    }
                    sa[group.start + k] = ~p;
                    if (k - first > 1) left[piece].push_back({group.start + first, k - first});
                    first = k;
                }
                if (group.size - first > 1)
                    left[piece].push_back({group.start + first, group.size - first});
            }
        });
        // Then every suffix of the groups sorted takes the first slot of its new group.
        velmor::parallel_for(pieces, threads, [&](std::size_t piece) {
            auto fetch = [&](std::int32_t slot) {
                if (slot < 0) return;
                const std::int32_t v = sa[slot];
                __builtin_prefetch(rank + (v < 0 ? ~v : v), 1);
            };
            cursor early = fetched(piece, fetch);
            for (std::size_t g = piece_first[piece]; g < piece_first[piece + 1]; ++g) {
                const doubling_group group = groups[g];
                std::int32_t first = group.start;
                for (std::int32_t slot = group.start; slot < group.start + group.size; ++slot) {
                    fetch(early.next());
                    std::int32_t p = sa[slot];
                    if (p < 0) {
                        first = slot;
                        p = ~p;
                        sa[slot] = p;
                    }
                    // The first new group keeps the old group's rank.
                    if (first != group.start) rank[p] = first;
                }
            }
        });
        std::vector<doubling_group> next;
        for (const std::vector<doubling_group>& piece : left)
            next.insert(next.end(), piece.begin(), piece.end());
        groups = std::move(next);
    }
    return true;
}

}  // namespace induced_sort_detail

#endif
