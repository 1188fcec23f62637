// The multikey quicksort of the string sorters on cached characters, for ranges that fit a small
// key array.
//
// Partitioning on the byte at the current depth reads the text at every entry of the range, at
// scattered places, once or more per depth. Here the next 8 bytes of every entry are read once,
// into a key array beside the entry, and the next 8 depths partition that array instead: one
// text access per entry per 8 depths, and scans over contiguous memory. The steps are those of
// suffix_mkqsort and suffix_mkqsort_noempty, on the same keys and with the same pivots, so the
// entries end up in the same order as theirs; each piece that is final (a single entry, a range
// for the insertion sort, a range tied at the limit) is copied back to the array and finished
// there exactly as they finish it.
#ifndef VELMOR_SUFFIX_ARRAY_KEYED_STRING_SORT_HPP
#define VELMOR_SUFFIX_ARRAY_KEYED_STRING_SORT_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "reference/sorter/partition.hpp"
#include "reference/sorter/suffix_insertion_sort.hpp"
#include "suffix_array/byte_order.hpp"
#include "suffix_array/sa_index.hpp"

// Largest range sorted on cached characters; the key array of a thread holds as many entries.
// The arrays of all threads are part of the peak memory: at 16K entries, those of 15 threads
// come to about a quarter of a byte per text byte of a 20 MB text.
constexpr std::ptrdiff_t keyed_sort_limit = std::ptrdiff_t{1} << 14;

// An entry with the next cached bytes of its suffix, the first in the most significant byte;
// bytes beyond the end of the text are 0 and never read as keys (such an entry is the empty
// suffix by then, found by its position).
// Packed to 12 bytes: the key arrays of all threads are part of the peak memory of a sort.
struct __attribute__((packed)) keyed_entry {
    std::uint64_t bytes;  // the next cached_bytes bytes from the depth of the last loading
    sa_index position;    // the entry itself
};

constexpr sa_index cached_bytes = 8;

// Key of a keyed entry: its cached byte `index` places after the depth of the last loading.
struct cached_byte {
    explicit cached_byte(sa_index index) : shift(8 * (cached_bytes - 1 - index)) {}
    unsigned operator()(const keyed_entry& e) const {
        return static_cast<unsigned>(e.bytes >> shift) & 0xffu;
    }
    sa_index shift;  // bit position of the byte in `bytes`
};

// Whether a sort over this text type and comparison may run on cached characters: the text
// is contiguous single bytes and the order is the unsigned byte order that packed keys follow.
// Ranges of `entries` that are partitioned at all (more than the insertion-sort limit) are sorted
// on cached characters up to keyed_sort_limit.
template <class TextIterator, class Compare>
constexpr bool keyed_sort_fits(std::ptrdiff_t entries) {
    using Char = typename std::iterator_traits<TextIterator>::value_type;
    return sizeof(Char) == 1 && std::is_same<Compare, unsigned_byte_less>::value &&
           entries > string_insertion_limit && entries <= keyed_sort_limit;
}

template <class TextIterator, class Iterator, class Policy>
class keyed_string_sort {
  public:
    keyed_string_sort(TextIterator str_end, Iterator first, Policy policy)
        : m_strEnd(str_end), m_first(first), m_policy(policy) {
        std::vector<keyed_entry>& keys = scratch();
        m_front = keys.data();
        m_back = keys.data() + keyed_sort_limit;
    }

    // Sorts the count entries from m_first like suffix_mkqsort (may_hold_empty) or
    // suffix_mkqsort_noempty, at the depth where str stands.
    void sort(TextIterator str, std::ptrdiff_t count, sa_index limit, bool may_hold_empty) {
        load(m_front, str, 0, count, true);
        if (may_hold_empty) {
            with_empty(m_front, str, 0, 0, count, limit);
        } else {
            no_empty(m_front, str, 0, 0, count, limit);
        }
        while (m_waiting != 0) finish_oldest();
    }

  private:
    // Two key arrays per thread, each as large as the largest range: a partition moves a range
    // from one to the same places of the other.
    static std::vector<keyed_entry>& scratch() {
        thread_local std::vector<keyed_entry> keys(2 * keyed_sort_limit);
        return keys;
    }

    keyed_entry* other(const keyed_entry* keys) const { return keys == m_front ? m_back : m_front; }

    // Splits keys[from, to) three ways around the key of *pivot into the same places of `into`:
    // returns (lt, gt) with [from, lt) less, [lt, gt) equal, [gt, to) greater. Every entry is
    // stored without a branch on its key (where it does not belong, a later store or the equal
    // part overwrites it), so unpredictable keys cost no mispredictions. The equal entries are
    // gathered at the front of keys meanwhile, behind the entry being read.
    static std::pair<std::ptrdiff_t, std::ptrdiff_t> split(keyed_entry* keys, keyed_entry* into,
                                                           std::ptrdiff_t from, std::ptrdiff_t to,
                                                           unsigned v, cached_byte key) {
        std::ptrdiff_t low = from;     // next place for a smaller entry
        std::ptrdiff_t high = to - 1;  // next place for a greater entry
        std::ptrdiff_t equal = from;   // next place in keys for an equal entry
        for (std::ptrdiff_t i = from; i < to; ++i) {
            const keyed_entry e = keys[i];
            const unsigned k = key(e);
            into[low] = e;
            into[high] = e;
            keys[equal] = e;
            low += k < v;
            high -= k > v;
            equal += k == v;
        }
        std::copy(keys + from, keys + equal, into + low);
        return {low, high + 1};
    }

    // Picks the pivot of keys[from, to) as random_pivot does and splits around it into the other
    // key array.
    std::pair<std::ptrdiff_t, std::ptrdiff_t> partition(keyed_entry*& keys, std::ptrdiff_t from,
                                                        std::ptrdiff_t to, cached_byte key) {
        const keyed_entry* pivot = random_pivot(keys + from, keys + to, unsigned_byte_less(), key);
        keyed_entry* const into = other(keys);
        const auto parts = split(keys, into, from, to, key(*pivot), key);
        keys = into;
        return parts;
    }

    // Caches the next bytes from str of the entries [from, to) into keys: their positions are
    // read from the array at the first loading and from keys after that.
    void load(keyed_entry* keys, TextIterator str, std::ptrdiff_t from, std::ptrdiff_t to,
              bool first_loading) {
        const unsigned char* base = reinterpret_cast<const unsigned char*>(&*str);
        const std::ptrdiff_t rest = m_strEnd - str;  // remaining length of entry x is rest - x
        constexpr std::ptrdiff_t ahead = 64;
        auto position = [&](std::ptrdiff_t i) {
            return first_loading ? static_cast<sa_index>(m_first[i]) : keys[i].position;
        };
        for (std::ptrdiff_t i = from; i < to; ++i) {
            if (i + ahead < to) __builtin_prefetch(base + position(i + ahead));
            const sa_index x = position(i);
            std::uint64_t bytes = 0;
            if (rest - x >= cached_bytes) {
                std::memcpy(&bytes, base + x, sizeof bytes);
                bytes = __builtin_bswap64(bytes);
            } else {
                for (std::ptrdiff_t k = 0; k < rest - x; ++k) {
                    bytes |= static_cast<std::uint64_t>(base[x + k])
                             << (8 * (cached_bytes - 1 - k));
                }
            }
            keys[i] = {bytes, x};
        }
    }

    // Orders entries a and b by their limited prefixes at the depth str + index: negative when
    // a is smaller, positive when larger, 0 when they tie at the limit. The cached bytes decide
    // most pairs; the text is read only behind them.
    int compare(const keyed_entry& a, const keyed_entry& b, TextIterator str, sa_index index,
                sa_index limit) const {
        const std::ptrdiff_t rest = m_strEnd - (str + index);
        const std::ptrdiff_t la = std::min<std::ptrdiff_t>(rest - a.position, limit);
        const std::ptrdiff_t lb = std::min<std::ptrdiff_t>(rest - b.position, limit);
        const std::ptrdiff_t common = std::min(la, lb);
        const std::ptrdiff_t cached = std::min<std::ptrdiff_t>(common, cached_bytes - index);
        if (cached > 0) {
            const int drop = 8 * static_cast<int>(cached_bytes - cached);
            const std::uint64_t wa = (a.bytes << (8 * index)) >> drop;
            const std::uint64_t wb = (b.bytes << (8 * index)) >> drop;
            if (wa != wb) return wa < wb ? -1 : 1;
        }
        const unsigned char* text = reinterpret_cast<const unsigned char*>(&*(str + index));
        for (std::ptrdiff_t k = cached; k < common; ++k) {
            const unsigned ca = text[a.position + k];
            const unsigned cb = text[b.position + k];
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        return la == lb ? 0 : (la < lb ? -1 : 1);
    }

    // A final piece whose finishing waits for its text to arrive.
    struct final_piece {
        keyed_entry* keys;
        TextIterator str;
        sa_index index;
        std::ptrdiff_t from;
        std::ptrdiff_t to;
        sa_index limit;
    };

    // Final pieces finished later; a power of two.
    static constexpr unsigned finish_window = 8;

    // Finishes the final piece keys[from, to) (see finish_now). A piece that reads the text is
    // put behind a few others after asking for the text of its entries, and finished when those
    // ahead of it are: the pieces are small and the text of their entries lies scattered, so the
    // waits on it overlap instead of following one another. Pieces are disjoint, and nothing
    // else touches the places of a final piece in either key array, so the order of finishing
    // does not matter.
    void finish(keyed_entry* keys, TextIterator str, sa_index index, std::ptrdiff_t from,
                std::ptrdiff_t to, sa_index limit) {
        if (limit == 0 || to - from < 2) {
            finish_now(keys, str, index, from, to, limit);
            return;
        }
        // The comparisons read up to the limit: the last byte they may need can lie on the
        // next line.
        const unsigned char* text = reinterpret_cast<const unsigned char*>(&*(str + index));
        const sa_index last = limit - 1;
        for (std::ptrdiff_t i = from; i < to; ++i) {
            __builtin_prefetch(text + keys[i].position);
            __builtin_prefetch(text + keys[i].position + last);
        }
        if (m_waiting == finish_window) finish_oldest();
        m_pieces[(m_oldest + m_waiting) % finish_window] = {keys, str, index, from, to, limit};
        ++m_waiting;
    }

    void finish_oldest() {
        const final_piece piece = m_pieces[m_oldest];
        m_oldest = (m_oldest + 1) % finish_window;
        --m_waiting;
        finish_now(piece.keys, piece.str, piece.index, piece.from, piece.to, piece.limit);
    }

    // Copies the final piece keys[from, to) back to the array, ordered by limited prefixes, and
    // hands each group tied at the limit to the policy, as suffix_insertion_sort does: a stable
    // insertion, so tied entries keep their order, comparing on the cached bytes first.
    void finish_now(keyed_entry* keys, TextIterator str, sa_index index, std::ptrdiff_t from,
                    std::ptrdiff_t to, sa_index limit) {
        if (limit > 0 && to - from >= 2) {
            // The next bytes of all entries at once, so that few comparisons wait on the text.
            if (index > 0) {
                str += index;
                index = 0;
                load(keys, str, from, to, false);
            }
            for (std::ptrdiff_t i = from + 1; i < to; ++i) {
                const keyed_entry e = keys[i];
                std::ptrdiff_t hole = i;
                while (hole > from && compare(e, keys[hole - 1], str, index, limit) < 0) {
                    keys[hole] = keys[hole - 1];
                    --hole;
                }
                keys[hole] = e;
            }
        }
        for (std::ptrdiff_t i = from; i < to; ++i) m_first[i] = keys[i].position;
        if (to - from < 2 || std::is_same<Policy, do_nothing>::value) return;
        if (limit == 0) {
            m_policy(m_first + from, m_first + to);
            return;
        }
        for (std::ptrdiff_t k = from; k + 1 < to;) {
            std::ptrdiff_t q = k;
            while (q + 1 < to && compare(keys[q], keys[q + 1], str, index, limit) == 0) ++q;
            if (q > k) m_policy(m_first + k, m_first + q + 1);
            k = q + 1;
        }
    }

    // When the cached bytes are used up, caches the next ones of [from, to).
    void reload_if_used_up(keyed_entry* keys, TextIterator& str, sa_index& index,
                           std::ptrdiff_t from, std::ptrdiff_t to) {
        if (index < cached_bytes) return;
        str += cached_bytes;
        index = 0;
        load(keys, str, from, to, false);
    }

    // suffix_mkqsort_noempty on keys[from, to) at the depth str + index (limit >= 1).
    void no_empty(keyed_entry* keys, TextIterator str, sa_index index, std::ptrdiff_t from,
                  std::ptrdiff_t to, sa_index limit) {
        reload_if_used_up(keys, str, index, from, to);
        const cached_byte key(index);
        while (to - from > string_insertion_limit) {
            const auto parts = partition(keys, from, to, key);
            const std::ptrdiff_t lt = parts.first;
            const std::ptrdiff_t gt = parts.second;
            if (lt - from >= 2) {
                no_empty(keys, str, index, from, lt, limit);
            } else {
                finish(keys, str, index, from, lt, limit);
            }
            if (gt - lt >= 2) {
                with_empty(keys, str, index + 1, lt, gt, limit - 1);
            } else {
                finish(keys, str, index + 1, lt, gt, limit - 1);
            }
            from = gt;
        }
        finish(keys, str, index, from, to, limit);
    }

    // suffix_mkqsort on keys[from, to) at the depth str + index (limit >= 0).
    void with_empty(keyed_entry* keys, TextIterator str, sa_index index, std::ptrdiff_t from,
                    std::ptrdiff_t to, sa_index limit) {
        while (to - from > string_insertion_limit && limit > 0) {
            reload_if_used_up(keys, str, index, from, to);
            const sa_index empty = static_cast<sa_index>(m_strEnd - (str + index));
            std::ptrdiff_t p = from;
            keyed_entry* const found =
                std::find_if(keys + from, keys + to,
                             [empty](const keyed_entry& e) { return e.position == empty; });
            if (found != keys + to) {
                std::iter_swap(keys + from, found);
                finish(keys, str, index, from, from + 1, limit);
                p = from + 1;
            }
            const cached_byte key(index);
            const auto parts = partition(keys, p, to, key);
            const std::ptrdiff_t lt = parts.first;
            const std::ptrdiff_t gt = parts.second;
            if (lt - p >= 2) {
                no_empty(keys, str, index, p, lt, limit);
            } else {
                finish(keys, str, index, p, lt, limit);
            }
            if (to - gt >= 2) {
                no_empty(keys, str, index, gt, to, limit);
            } else {
                finish(keys, str, index, gt, to, limit);
            }
            from = lt;
            to = gt;
            ++index;
            --limit;
        }
        finish(keys, str, index, from, to, limit);
    }

    TextIterator m_strEnd;                // end of the text
    Iterator m_first;                     // the array entry that keys[0] stands for
    Policy m_policy;                      // what the plain routines do with a tied group
    keyed_entry* m_front;                 // the thread's first key array
    keyed_entry* m_back;                  // the thread's second key array
    final_piece m_pieces[finish_window];  // final pieces waiting, from m_oldest on
    unsigned m_oldest = 0;                // place of the oldest waiting piece
    unsigned m_waiting = 0;               // final pieces waiting
};

// Sorts [first, last) (at most keyed_sort_limit entries) on cached characters, like
// suffix_mkqsort (may_hold_empty) or suffix_mkqsort_noempty with the unsigned byte order.
template <class TextIterator, class Iterator, class Policy>
void keyed_suffix_sort(TextIterator str, TextIterator str_end, Iterator first, Iterator last,
                       sa_index limit, Policy policy, bool may_hold_empty) {
    keyed_string_sort<TextIterator, Iterator, Policy>(str_end, first, policy)
        .sort(str, last - first, limit, may_hold_empty);
}

#endif
