// Verification of a finished suffix array, so that no wrong array is ever used or stored.
//
// After the size and range test the order is checked in linear time (plus a bisection per entry)
// with one cursor per group of suffixes sharing a first character: in a correct array the
// suffixes starting with character c appear in the same order as the suffixes that follow a c.
// Memory is one cursor per such group, independent of the alphabet, plus one bit per entry for
// the final test that no entry repeats. Each walk runs over pieces of the array on all threads.
// Nothing is written; the first fault found is thrown as std::logic_error (std::out_of_range for an
// entry out of range).
#ifndef VELMOR_SUFFIX_ARRAY_CHECKER_HPP
#define VELMOR_SUFFIX_ARRAY_CHECKER_HPP

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "parallel/parallel_for.hpp"
#include "parallel/thread_cap.hpp"
#include "suffix_array/byte_order.hpp"
#include "suffix_array/sort_split.hpp"

// A group of two or more entries whose suffixes start with the same character, and the entry
// that the next suffix preceded by that character must match. The character and the last entry
// are kept with the cursor so that the search and the advance read no text.
template <typename Char>
struct group_cursor {
    long long entry;  // index of the entry to match next; stays within [first, last]
    long long last;   // index of the group's last entry
    Char character;   // first character of every suffix in the group
};

namespace checker_detail {
// Entries ahead of the current one whose preceding character is fetched early.
constexpr long long prefetch_distance = 64;
// Distinct values of a single-byte character.
constexpr std::size_t byte_values = 256;
}  // namespace checker_detail

// Asks for text[position] to be brought into the cache; does nothing where not supported.
template <typename TextIterator>
void prefetch(TextIterator text, long long position) {
#if defined(__GNUC__)
    if (position >= 0) __builtin_prefetch(&text[position]);
#else
    (void)text;
    (void)position;
#endif
}

namespace checker_detail {

// The pieces the checks are cut into: one on one thread (the plain walks), else pieces of the
// split size, so that the pieces do not depend on the number of threads.
struct pieces {
    pieces(long long n, unsigned threads)
        : size(threads <= 1 ? std::max(1LL, n)
                            : std::max(1LL, static_cast<long long>(velmor::sort_split()))),
          count(n == 0 ? 0 : static_cast<std::size_t>((n + size - 1) / size)),
          entries(n) {}
    long long first(std::size_t piece) const {
        return std::min(entries, static_cast<long long>(piece) * size);
    }
    long long size;     // entries per piece
    std::size_t count;  // number of pieces
    long long entries;  // entries in all
};

// Runs test(first, last) on every piece, in parallel, and returns the smallest index any piece
// reports (each reports the first index of its own that fails, or -1), or -1.
template <typename Test>
long long first_fault(const pieces& all, unsigned threads, Test test) {
    std::vector<long long> found(all.count, -1);
    velmor::parallel_for(all.count, threads, [&](std::size_t piece) {
        found[piece] = test(all.first(piece), all.first(piece + 1));
    });
    for (const long long index : found) {
        if (index >= 0) return index;
    }
    return -1;
}

}  // namespace checker_detail

// Size and range: sa[0..m-1] must have as many entries as text[0..n-1] has bytes, each in [0,m).
template <typename TextIterator, typename SAIterator>
void range_check_suffix_array(TextIterator text_first, TextIterator text_last, SAIterator sa_first,
                              SAIterator sa_last, unsigned threads) {
    const long long m = sa_last - sa_first;
    const long long n = text_last - text_first;
    if (m != n) {
        std::ostringstream message;
        message << "SUFFIX ARRAY CHECKER: "
                << "suffix array size " << m << " does not match the string length " << n;
        throw std::logic_error(message.str());
    }
    const long long i = checker_detail::first_fault(
        checker_detail::pieces(m, threads), threads, [&](long long first, long long last) {
            for (long long k = first; k < last; ++k) {
                const long long value = static_cast<long long>(sa_first[k]);
                if (value < 0 || value >= m) return k;
            }
            return -1LL;
        });
    if (i >= 0) {
        std::ostringstream message;
        message << "SUFFIX ARRAY CHECKER: "
                << "suffix array entry sa[" << i << "]=" << static_cast<long long>(sa_first[i])
                << " out of the range [0," << m << ")";
        throw std::out_of_range(message.str());
    }
}

// The walks run over pieces of the array on all threads. Each piece of the cursor walk starts
// from the cursors the walk before it would have left: a cursor moves one entry on at every
// entry preceded by its character, up to its group's last entry, so counting those entries per
// piece first gives every piece its start. The fault reported is the first in index order, as
// the walks over the whole array in one piece would find it.
template <typename TextIterator, typename SAIterator, typename Comparison>
void check_suffix_array_compact(TextIterator text_first, TextIterator text_last,
                                SAIterator sa_first, SAIterator sa_last, Comparison comparison,
                                unsigned threads) {
    range_check_suffix_array(text_first, text_last, sa_first, sa_last, threads);
    const long long n = sa_last - sa_first;
    if (n < 2) return;

    using Char = typename std::iterator_traits<TextIterator>::value_type;
    auto first_char = [&](long long i) { return text_first[sa_first[i]]; };
    const checker_detail::pieces all(n, threads);

    // First characters must ascend over the whole array before anything else is tested.
    const long long wrong =
        checker_detail::first_fault(all, threads, [&](long long first, long long last) {
            for (long long i = std::max(1LL, first); i < last; ++i) {
                if (i + checker_detail::prefetch_distance < n) {
                    prefetch(text_first, sa_first[i + checker_detail::prefetch_distance]);
                }
                if (comparison(first_char(i), first_char(i - 1))) return i;
            }
            return -1LL;
        });
    if (wrong >= 0) {
        std::ostringstream message;
        message << "SUFFIX ARRAY CHECKER (COMPACT): "
                << "suffixes in wrong order\n"
                << "first character of suffix sa[" << wrong - 1 << "]=" << sa_first[wrong - 1]
                << " is larger than the first character of suffix sa[" << wrong
                << "]=" << sa_first[wrong];
        throw std::logic_error(message.str());
    }
    // A cursor, at its first entry, for each group of two or more entries; with the first
    // characters in order every group is found by bisection.
    std::vector<group_cursor<Char>> cursors;
    for (long long start = 0; start < n;) {
        const Char c = first_char(start);
        long long low = start + 1;  // the group's end lies in [low, high]
        long long high = n;
        while (low < high) {
            const long long middle = low + (high - low) / 2;
            if (comparison(c, first_char(middle))) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        if (low - start >= 2) cursors.push_back({start, low - 1, c});
        start = low;
    }
    // Without such groups every neighbour differs in its first character: the order is proved.
    if (cursors.empty()) return;

    // The index of the cursor of the group whose first character is c, or -1.
    auto search_group = [&](Char c) -> long long {
        auto it = std::lower_bound(cursors.begin(), cursors.end(), c,
                                   [&](const group_cursor<Char>& cursor, Char x) {
                                       return comparison(cursor.character, x);
                                   });
        if (it == cursors.end() || comparison(c, it->character)) return -1;
        return it - cursors.begin();
    };
    // Single-byte characters take their group from a table: the search's branches would be
    // mispredicted at almost every entry of the walks below.
    constexpr bool byte_characters = sizeof(Char) == 1;
    std::vector<long long> group_of_byte(byte_characters ? checker_detail::byte_values : 0);
    for (std::size_t b = 0; b < group_of_byte.size(); ++b) {
        group_of_byte[b] = search_group(static_cast<Char>(b));
    }
    // The index of the cursor of the group whose first character equals text[position], or -1.
    auto find_group = [&](long long position) -> long long {
        const Char c = text_first[position];
        if (byte_characters) return group_of_byte[static_cast<unsigned char>(c)];
        return search_group(c);
    };

    // No entry leads to the last suffix, so it must come first among its group by itself.
    const long long last = find_group(n - 1);
    if (last >= 0) {
        if (sa_first[cursors[last].entry] != n - 1) {
            std::ostringstream message;
            message << "SUFFIX ARRAY CHECKER (COMPACT): "
                    << "suffixes in wrong order\n"
                    << "the suffix of length one is not the first among"
                    << " suffixes starting with the same character";
            throw std::logic_error(message.str());
        }
        ++cursors[last].entry;
    }

    // Entries of each piece that lead into each group; piece p starts from the sums before it.
    const std::size_t groups = cursors.size();
    std::vector<long long> leads(all.count * groups, 0);
    velmor::parallel_for(all.count == 0 ? 0 : all.count - 1, threads, [&](std::size_t piece) {
        long long* count = &leads[piece * groups];
        for (long long i = all.first(piece); i < all.first(piece + 1); ++i) {
            if (i + checker_detail::prefetch_distance < n) {
                prefetch(text_first, sa_first[i + checker_detail::prefetch_distance] - 1);
            }
            const long long v = sa_first[i];
            if (v == 0) continue;
            const long long group = find_group(v - 1);
            if (group >= 0) ++count[group];
        }
    });
    std::vector<long long> start_entry(all.count * groups);
    for (std::size_t g = 0; g < groups; ++g) {
        long long entry = cursors[g].entry;
        for (std::size_t piece = 0; piece < all.count; ++piece) {
            start_entry[piece * groups + g] = std::min(entry, cursors[g].last);
            entry += leads[piece * groups + g];
        }
    }

    // Each piece reports its first fault: the index i, and the entry k its cursor stood on.
    std::vector<long long> fault_entry(all.count, -1);
    const long long i =
        checker_detail::first_fault(all, threads, [&](long long first, long long end) {
            const std::size_t piece = static_cast<std::size_t>(first / all.size);
            std::vector<long long> entry(start_entry.begin() + piece * groups,
                                         start_entry.begin() + (piece + 1) * groups);
            for (long long i = first; i < end; ++i) {
                const long long v = sa_first[i];
                // The character before each suffix is read in random order, and the search that
                // depends on it keeps the processor from running ahead: fetch it well in advance.
                if (i + checker_detail::prefetch_distance < n) {
                    prefetch(text_first, sa_first[i + checker_detail::prefetch_distance] - 1);
                }
                if (v == 0) continue;
                const long long group = find_group(v - 1);
                if (group < 0) continue;
                const long long k = entry[group];
                if (sa_first[k] != v - 1) {
                    fault_entry[piece] = k;
                    return i;
                }
                // A used-up group keeps its cursor on its last entry, inside the group.
                if (k < cursors[group].last) ++entry[group];
            }
            return -1LL;
        });
    if (i >= 0) {
        const long long k = fault_entry[static_cast<std::size_t>(i / all.size)];
        std::ostringstream message;
        message << "SUFFIX ARRAY CHECKER (COMPACT): "
                << "suffix in wrong position\n"
                << "either suffix sa[" << k << "]=" << sa_first[k]
                << " among suffixes starting with the same character\n"
                << "    or suffix sa[" << i << "]=" << sa_first[i]
                << " among suffixes preceded by the same character";
        throw std::logic_error(message.str());
    }

    // The walks above accept some arrays that repeat an entry (an entry never reached through
    // a group cursor is not compared), so the set of entries is tested last: each piece marks
    // the entries it holds, and only when some entry was marked twice is the first repeat in
    // index order looked for. Arrays without a group of equal first characters returned earlier:
    // their entries ascend strictly by first character and are therefore distinct.
    constexpr long long word_bits = 64;
    std::vector<std::atomic<std::uint64_t>> seen(
        static_cast<std::size_t>((n + word_bits - 1) / word_bits));
    for (auto& word : seen) word.store(0, std::memory_order_relaxed);
    std::atomic<bool> repeated{false};
    // A walk in one piece is alone on the bits: plain loads and stores, without the locked
    // read-modify-write that pieces on several threads need.
    const bool alone = all.count == 1;
    velmor::parallel_for(all.count, threads, [&](std::size_t piece) {
        const long long end = all.first(piece + 1);
        for (long long i = all.first(piece); i < end; ++i) {
            if (i + checker_detail::prefetch_distance < end) {
                prefetch(seen.data(), sa_first[i + checker_detail::prefetch_distance] / word_bits);
            }
            const long long v = sa_first[i];
            const std::uint64_t bit = std::uint64_t{1} << (v % word_bits);
            std::atomic<std::uint64_t>& word = seen[static_cast<std::size_t>(v / word_bits)];
            std::uint64_t before;
            if (alone) {
                before = word.load(std::memory_order_relaxed);
                word.store(before | bit, std::memory_order_relaxed);
            } else {
                before = word.fetch_or(bit, std::memory_order_relaxed);
            }
            if (before & bit) repeated = true;
        }
    });
    if (!repeated) return;
    std::vector<bool> met(static_cast<std::size_t>(n), false);
    for (long long i = 0; i < n; ++i) {
        const long long v = sa_first[i];
        if (met[static_cast<std::size_t>(v)]) {
            std::ostringstream message;
            message << "SUFFIX ARRAY CHECKER (COMPACT): "
                    << "suffix array entry sa[" << i << "]=" << v << " occurs more than once";
            throw std::logic_error(message.str());
        }
        met[static_cast<std::size_t>(v)] = true;
    }
}

// Verifies that sa[0..m-1] is the suffix array of text[0..n-1] under comparison, on `threads`
// threads (every CPU of the affinity mask unless given).
template <typename TextIterator, typename SAIterator, typename Comparison>
void check_suffix_array(TextIterator text_first, TextIterator text_last, SAIterator sa_first,
                        SAIterator sa_last, Comparison comparison,
                        unsigned threads = velmor::AllowedCpuCount()) {
    check_suffix_array_compact(text_first, text_last, sa_first, sa_last, comparison, threads);
}

// The same with bytes compared unsigned.
template <typename TextIterator, typename SAIterator>
void check_suffix_array(TextIterator text_first, TextIterator text_last, SAIterator sa_first,
                        SAIterator sa_last, unsigned threads = velmor::AllowedCpuCount()) {
    check_suffix_array(text_first, text_last, sa_first, sa_last, unsigned_byte_less(), threads);
}

#endif
