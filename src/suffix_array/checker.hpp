// Verification of a finished suffix array, so that no wrong array is ever used or stored.
//
// After the size and range test the order is checked in linear time (plus a bisection per entry)
// with one cursor per group of suffixes sharing a first character: in a correct array the
// suffixes starting with character c appear in the same order as the suffixes that follow a c.
// Memory is one cursor per such group, independent of the alphabet, plus one bit per entry for
// the final test that no entry repeats. Nothing is written; the first fault found is thrown as
// std::logic_error (std::out_of_range for an entry out of range).
#ifndef VELMOR_SUFFIX_ARRAY_CHECKER_HPP
#define VELMOR_SUFFIX_ARRAY_CHECKER_HPP

#include <algorithm>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "suffix_array/byte_order.hpp"

// A group of two or more entries whose suffixes start with the same character, and the entry
// that the next suffix preceded by that character must match. The character and the last entry
// are kept with the cursor so that the search and the advance read no text.
template <typename Char>
struct group_cursor {
    long long entry;  // index of the entry to match next; stays within [first, last]
    long long last;   // index of the group's last entry
    Char character;   // first character of every suffix in the group
};

// Orders a group cursor against a text position by the first character of the suffix under the
// cursor and the character at the position; for std::lower_bound over the cursors.
template <typename TextIterator, typename Comparison>
class group_order {
  public:
    group_order(TextIterator text, Comparison comparison)
        : m_text(text), m_comparison(comparison) {}

    template <typename Cursor>
    bool operator()(const Cursor& cursor, long long position) const {
        return m_comparison(cursor.character, m_text[position]);
    }

  private:
    TextIterator m_text;      // first character of the text
    Comparison m_comparison;  // character less-than
};

namespace checker_detail {
// Entries ahead of the current one whose preceding character is fetched early.
constexpr long long prefetch_distance = 64;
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

// Size and range: sa[0..m-1] must have as many entries as text[0..n-1] has bytes, each in [0,m).
template <typename TextIterator, typename SAIterator>
void range_check_suffix_array(TextIterator text_first, TextIterator text_last, SAIterator sa_first,
                              SAIterator sa_last) {
    const long long m = sa_last - sa_first;
    const long long n = text_last - text_first;
    if (m != n) {
        std::ostringstream message;
        message << "SUFFIX ARRAY CHECKER: "
                << "suffix array size " << m << " does not match the string length " << n;
        throw std::logic_error(message.str());
    }
    for (long long i = 0; i < m; ++i) {
        const long long value = static_cast<long long>(sa_first[i]);
        if (value < 0 || value >= m) {
            std::ostringstream message;
            message << "SUFFIX ARRAY CHECKER: "
                    << "suffix array entry sa[" << i << "]=" << value << " out of the range [0,"
                    << m << ")";
            throw std::out_of_range(message.str());
        }
    }
}

template <typename TextIterator, typename SAIterator, typename Comparison>
void check_suffix_array_compact(TextIterator text_first, TextIterator text_last,
                                SAIterator sa_first, SAIterator sa_last, Comparison comparison) {
    range_check_suffix_array(text_first, text_last, sa_first, sa_last);
    const long long n = sa_last - sa_first;
    if (n < 2) return;

    using Char = typename std::iterator_traits<TextIterator>::value_type;
    auto first_char = [&](long long i) { return text_first[sa_first[i]]; };

    // First characters must ascend over the whole array before anything else is tested; the
    // same walk records a cursor, at its first entry, for each group of two or more entries.
    std::vector<group_cursor<Char>> cursors;
    bool in_group = false;
    Char previous = first_char(0);
    for (long long i = 1; i < n; ++i) {
        if (i + checker_detail::prefetch_distance < n) {
            prefetch(text_first, sa_first[i + checker_detail::prefetch_distance]);
        }
        const Char current = first_char(i);
        if (comparison(current, previous)) {
            std::ostringstream message;
            message << "SUFFIX ARRAY CHECKER (COMPACT): "
                    << "suffixes in wrong order\n"
                    << "first character of suffix sa[" << i - 1 << "]=" << sa_first[i - 1]
                    << " is larger than the first character of suffix sa[" << i
                    << "]=" << sa_first[i];
            throw std::logic_error(message.str());
        }
        if (comparison(previous, current)) {
            if (in_group) cursors.back().last = i - 1;
            in_group = false;
        } else if (!in_group) {
            cursors.push_back({i - 1, n - 1, current});
            in_group = true;
        }
        previous = current;
    }
    // Without such groups every neighbour differs in its first character: the order is proved.
    if (cursors.empty()) return;

    const group_order<TextIterator, Comparison> order(text_first, comparison);
    // The cursor of the group whose first character equals text[position], or end.
    auto find_group = [&](long long position) {
        auto it = std::lower_bound(cursors.begin(), cursors.end(), position, order);
        if (it != cursors.end() && comparison(text_first[position], it->character)) {
            it = cursors.end();
        }
        return it;
    };

    // No entry leads to the last suffix, so it must come first among its group by itself.
    auto last = find_group(n - 1);
    if (last != cursors.end()) {
        if (sa_first[last->entry] != n - 1) {
            std::ostringstream message;
            message << "SUFFIX ARRAY CHECKER (COMPACT): "
                    << "suffixes in wrong order\n"
                    << "the suffix of length one is not the first among"
                    << " suffixes starting with the same character";
            throw std::logic_error(message.str());
        }
        ++last->entry;
    }

    for (long long i = 0; i < n; ++i) {
        const long long v = sa_first[i];
        // The character before each suffix is read in random order, and the search that depends
        // on it keeps the processor from running ahead: fetch it well in advance.
        if (i + checker_detail::prefetch_distance < n) {
            prefetch(text_first, sa_first[i + checker_detail::prefetch_distance] - 1);
        }
        if (v == 0) continue;
        auto group = find_group(v - 1);
        if (group == cursors.end()) continue;
        const long long k = group->entry;
        if (sa_first[k] != v - 1) {
            std::ostringstream message;
            message << "SUFFIX ARRAY CHECKER (COMPACT): "
                    << "suffix in wrong position\n"
                    << "either suffix sa[" << k << "]=" << sa_first[k]
                    << " among suffixes starting with the same character\n"
                    << "    or suffix sa[" << i << "]=" << v
                    << " among suffixes preceded by the same character";
            throw std::logic_error(message.str());
        }
        // A used-up group keeps its cursor on its last entry, inside the group.
        if (k < group->last) ++group->entry;
    }

    // The walks above accept some arrays that repeat an entry (an entry never reached through
    // a group cursor is not compared), so the set of entries is tested last. Arrays without a
    // group of equal first characters returned earlier: their entries ascend strictly by first
    // character and are therefore distinct.
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    for (long long i = 0; i < n; ++i) {
        const long long v = sa_first[i];
        if (seen[static_cast<std::size_t>(v)]) {
            std::ostringstream message;
            message << "SUFFIX ARRAY CHECKER (COMPACT): "
                    << "suffix array entry sa[" << i << "]=" << v << " occurs more than once";
            throw std::logic_error(message.str());
        }
        seen[static_cast<std::size_t>(v)] = true;
    }
}

template <typename TextIterator, typename SAIterator, typename Comparison>
void check_suffix_array(TextIterator text_first, TextIterator text_last, SAIterator sa_first,
                        SAIterator sa_last, Comparison comparison) {
    check_suffix_array_compact(text_first, text_last, sa_first, sa_last, comparison);
}

// Verifies that sa[0..m-1] is the suffix array of text[0..n-1], bytes compared unsigned.
template <typename TextIterator, typename SAIterator>
void check_suffix_array(TextIterator text_first, TextIterator text_last, SAIterator sa_first,
                        SAIterator sa_last) {
    check_suffix_array(text_first, text_last, sa_first, sa_last, unsigned_byte_less());
}

#endif
