// The types of the suffixes of a text (S: smaller than the next suffix, L: larger) and its LMS
// positions (an S whose left neighbour is an L), kept as one bit per position and found part by
// part so that the pass over the text runs on all threads. Past the text's end stands a virtual
// sentinel, smaller than every character.
#ifndef VELMOR_SUFFIX_ARRAY_LMS_SCAN_HPP
#define VELMOR_SUFFIX_ARRAY_LMS_SCAN_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "suffix_array/induced_parts.hpp"

namespace induced_sort_detail {

// For each part k of [0, n), whether position parts.begin(k) is of type S; entry parts.count is
// the sentinel (S). A part that is one run of a character takes its type from the next part, so
// no part looks further than its own end and one position beyond.
template <class Char>
std::vector<char> part_start_types(const Char* t, std::int64_t n, const part_ranges& parts,
                                   unsigned threads) {
    constexpr char same_as_next = 2;
    std::vector<char> is_s(parts.count + 1, 1);
    for_each_part(parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
        if (lo == hi) {
            is_s[k] = same_as_next;
            return;
        }
        std::int64_t j = lo;
        while (j + 1 < hi && t[j + 1] == t[lo]) ++j;
        if (j + 1 < hi) {
            is_s[k] = t[lo] < t[j + 1];
        } else if (hi == n) {
            is_s[k] = 0;  // a run up to the end is larger than the sentinel after it
        } else if (t[hi] != t[lo]) {
            is_s[k] = t[lo] < t[hi];
        } else {
            is_s[k] = same_as_next;
        }
    });
    for (std::size_t k = parts.count; k-- > 0;)
        if (is_s[k] == same_as_next) is_s[k] = is_s[k + 1];
    return is_s;
}

// The LMS positions of a text as a bit set, and how many lie in each part of it.
class lms_positions {
  public:
    template <class Char>
    lms_positions(const Char* t, std::int64_t n, unsigned threads)
        : m_n(n),
          m_parts(part_ranges::cut(0, n, threads, std::int64_t{1} << 16, 64)),
          m_bits(static_cast<std::size_t>((n + 63) / 64), 0),
          m_count(m_parts.count),
          m_before(m_parts.count) {
        const std::vector<char> start_is_s = part_start_types(t, n, m_parts, threads);
        // First the S bits: each part from its end, knowing the type after it.
        for_each_part(m_parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
            std::uint64_t next_is_s = start_is_s[k + 1] != 0;
            std::int64_t i = hi - 1;
            if (hi == n && i >= lo) {
                next_is_s = 0;  // the last suffix is L
                --i;
            }
            std::uint64_t word = 0;
            for (; i >= lo; --i) {
                next_is_s = static_cast<std::uint64_t>(t[i] < t[i + 1]) |
                            (static_cast<std::uint64_t>(t[i] == t[i + 1]) & next_is_s);
                word |= next_is_s << (i & 63);
                if ((i & 63) == 0) {
                    m_bits[static_cast<std::size_t>(i / 64)] = word;
                    word = 0;
                }
            }
        });
        // Then in place the LMS bits, an S after an L; the word before each part is kept first.
        std::vector<std::uint64_t> before_part(m_parts.count, 0);
        for (std::size_t k = 1; k < m_parts.count; ++k)
            before_part[k] = m_bits[static_cast<std::size_t>(m_parts.begin(k) / 64 - 1)];
        for_each_part(m_parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
            const std::int64_t first = lo / 64;
            std::int64_t count = 0;
            for (std::int64_t w = (hi + 63) / 64; w-- > first;) {
                const std::uint64_t below =
                    w > first ? m_bits[static_cast<std::size_t>(w - 1)] : before_part[k];
                std::uint64_t& word = m_bits[static_cast<std::size_t>(w)];
                word &= ~((word << 1) | (below >> 63));
                if (w == 0) word &= ~std::uint64_t{1};  // position 0 has no left neighbour
                count += __builtin_popcountll(word);
            }
            m_count[k] = count;
        });
        for (std::size_t k = 0; k < m_parts.count; ++k) {
            m_before[k] = m_total;
            m_total += m_count[k];
        }
    }

    std::int64_t total() const { return m_total; }
    const part_ranges& parts() const { return m_parts; }
    // LMS positions in the parts before part k.
    std::int64_t before(std::size_t k) const { return m_before[k]; }

    // Calls visit(k, index, p) for every LMS position p of part k in increasing order, index
    // being p's rank among all LMS positions, on all threads.
    template <class Visit>
    void for_each(unsigned threads, Visit visit) const {
        for_each_part(m_parts, threads, [&](std::size_t k, std::int64_t lo, std::int64_t hi) {
            std::int64_t index = m_before[k];
            for (std::int64_t w = lo / 64; w < (hi + 63) / 64; ++w) {
                std::uint64_t word = m_bits[static_cast<std::size_t>(w)];
                while (word != 0) {
                    visit(k, index++, w * 64 + __builtin_ctzll(word));
                    word &= word - 1;
                }
            }
        });
    }

    // Calls visit(p, next) for every LMS position p with next the LMS position after it (n for
    // the last), on all threads.
    template <class Visit>
    void for_each_with_next(unsigned threads, Visit visit) const {
        std::vector<std::int64_t> first(m_parts.count, -1);
        for_each(threads, [&](std::size_t k, std::int64_t index, std::int64_t p) {
            if (index == m_before[k]) first[k] = p;
        });
        std::vector<std::int64_t> after(m_parts.count, m_n);
        for (std::size_t k = m_parts.count; k-- > 1;)
            after[k - 1] = first[k] >= 0 ? first[k] : after[k];
        std::vector<std::int64_t> previous(m_parts.count, -1);
        for_each(threads, [&](std::size_t k, std::int64_t, std::int64_t p) {
            if (previous[k] >= 0) visit(previous[k], p);
            previous[k] = p;
        });
        for (std::size_t k = 0; k < m_parts.count; ++k)
            if (previous[k] >= 0) visit(previous[k], after[k]);
    }

  private:
    std::int64_t m_n;
    part_ranges m_parts;                // boundaries at multiples of 64
    std::vector<std::uint64_t> m_bits;  // bit p % 64 of word p / 64: p is LMS
    std::vector<std::int64_t> m_count;  // LMS positions in each part
    std::vector<std::int64_t> m_before;
    std::int64_t m_total = 0;
};

}  // namespace induced_sort_detail

#endif
