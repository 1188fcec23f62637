// The insertion sort that finishes the small ranges of the string sorts, its key and policies.
//
// Ranges of at most 15 entries are ordered by insertion, keeping the LCPs of neighbouring entries,
// so that no comparison looks again at a common prefix already known. Suffixes still tied at the
// depth limit stay together and a policy decides whether the group is marked for a later stage.
//
// `str` is the text advanced by the current depth, `str_end` the end of the text; entries are
// distinct text positions (int32_t). Callers guarantee the preconditions noted on each routine.
#ifndef VELMOR_SUFFIX_ARRAY_SUFFIX_INSERTION_SORT_HPP
#define VELMOR_SUFFIX_ARRAY_SUFFIX_INSERTION_SORT_HPP

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "suffix_array/sa_index.hpp"

// Ranges of at most this many entries are finished by suffix_insertion_sort.
constexpr std::ptrdiff_t string_insertion_limit = 15;

// Key of an entry: its byte at the current depth.
template <class TextIterator>
struct char_access {
    explicit char_access(TextIterator s) : str(s) {}
    auto operator()(sa_index x) const { return str[x]; }
    TextIterator str;  // text advanced by the current depth
};

template <class TextIterator>
inline void prefetch_key(const char_access<TextIterator>& key, sa_index x) {
    __builtin_prefetch(&key.str[x]);
}

// Policy for a group tied at the limit: leave it as it is.
struct do_nothing {
    template <class Iterator>
    void operator()(Iterator, Iterator) const {}
};

// Policy for a group tied at the limit: complement its first and last entries, so a later stage
// finds it as the stretch from one negative entry to the next.
struct mark_unsorted_group {
    template <class Iterator>
    void operator()(Iterator first, Iterator last) const {
        *first = ~*first;
        *(last - 1) = ~*(last - 1);
    }
};

// Scratch for the neighbour LCPs of suffix_insertion_sort: one per policy and thread, kept for
// the thread's lifetime so that the small sorts allocate nothing.
template <class Policy>
std::vector<sa_index>& insertion_sort_lcp() {
    thread_local std::vector<sa_index> lcp(string_insertion_limit, 0);
    return lcp;
}

// Orders [first, last) (2 or more entries, limit >= 1) by limited prefixes, by insertion.
// Tied entries keep their input order and are handed to the policy afterwards.
template <class TextIterator, class Iterator, class Policy, class Compare>
void suffix_insertion_sort(TextIterator str, TextIterator str_end, Iterator first, Iterator last,
                           sa_index limit, Policy policy, Compare less) {
    std::vector<sa_index>& lcp = insertion_sort_lcp<Policy>();
    const sa_index m = static_cast<sa_index>(last - first);
    lcp.resize(m);
    sa_index* cell = lcp.data();
    cell[m - 1] = -1;
    const std::int64_t rest = str_end - str;  // remaining length of entry x is rest - x
    auto bounded_length = [rest](sa_index x, sa_index cap) {
        const std::int64_t len = rest - x;
        return len < cap ? static_cast<sa_index>(len) : cap;
    };
    // Negative (x smaller) or positive (x larger) count of bytes left at the first difference
    // among count bytes from `from`; 0 when they agree.
    auto compare = [str, less](sa_index x, sa_index y, sa_index from, sa_index count) -> sa_index {
        const TextIterator a = str + x + from;
        const TextIterator b = str + y + from;
        for (sa_index k = 0; k < count; ++k) {
            if (less(a[k], b[k])) return -(count - k);
            if (less(b[k], a[k])) return count - k;
        }
        return 0;
    };

    for (sa_index i = m - 2; i >= 0; --i) {
        const sa_index x = first[i];
        const sa_index y = first[i + 1];
        const sa_index lx = bounded_length(x, limit);
        const sa_index lxy = bounded_length(y, lx);
        const sa_index r = compare(x, y, 0, lxy);
        if (r < 0 || (r == 0 && lxy == lx)) {
            cell[i] = lxy + r;
            continue;
        }
        sa_index h = lxy - r;  // common prefix of x and the last entry known smaller
        first[i] = y;
        sa_index j = i + 1;
        for (;;) {
            if (cell[j] < h) break;
            if (cell[j] == h) {
                const sa_index z = first[j + 1];
                const sa_index lxz = bounded_length(z, lx);
                const sa_index r2 = compare(x, z, h, lxz - h);
                if (r2 < 0 || (r2 == 0 && lxz == lx)) {
                    cell[j] = lxz + r2;
                    break;
                }
                h = lxz - r2;
            }
            first[j] = first[j + 1];
            cell[j - 1] = cell[j];
            ++j;
        }
        first[j] = x;
        cell[j - 1] = h;
    }

    if (std::is_same<Policy, do_nothing>::value) return;
    for (sa_index k = 0; k <= m - 2;) {
        if (cell[k] != limit) {
            ++k;
            continue;
        }
        sa_index q = k + 1;
        while (cell[q] == limit) ++q;
        policy(first + k, first + q + 1);
        k = q + 1;
    }
}

#endif
