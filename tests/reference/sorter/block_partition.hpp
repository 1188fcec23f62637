// Three-way partitioning of large ranges by one byte per entry, block by block.
//
// A large range split by the exchange loop of ternary_partition reads the text at scattered
// places with a mispredicted branch at almost every entry, and runs on one thread. Here the
// range is cut into blocks of a fixed size. Each block is split on its own, without a branch on
// the keys, through a scratch array of the thread; then, knowing only how many entries of each
// kind every block holds, the misplaced pieces are exchanged as whole runs, smaller part against
// equal and greater ones first, then equal against greater. The blocks, and then the exchanges,
// are independent, so both steps run on many threads; the result depends on the block size only,
// never on the number of threads.
#ifndef VELMOR_SUFFIX_ARRAY_BLOCK_PARTITION_HPP
#define VELMOR_SUFFIX_ARRAY_BLOCK_PARTITION_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "parallel/parallel_for.hpp"
#include "reference/sorter/partition.hpp"
#include "suffix_array/sa_index.hpp"

namespace block_partition_detail {

// Kinds of entries, in the order they end up in: smaller, equal, greater than the pivot key.
enum kind : int { smaller = 0, equal = 1, greater = 2 };

// Entries [start, start + length) all of one kind.
struct segment {
    std::ptrdiff_t start;
    std::ptrdiff_t length;
    int kind;
};

// Exchange of [left, left + length) with [right, right + length).
struct exchange {
    std::ptrdiff_t left;
    std::ptrdiff_t right;
    std::ptrdiff_t length;
};

// Entries ahead of the one being split whose key is fetched early.
constexpr std::ptrdiff_t prefetch_ahead = 256;

// Scratch of the calling thread for splitting one block, kept for the thread's lifetime.
inline std::vector<sa_index>& block_scratch(std::ptrdiff_t entries) {
    thread_local std::vector<sa_index> scratch;
    if (static_cast<std::ptrdiff_t>(scratch.size()) < entries) {
        scratch.resize(static_cast<std::size_t>(entries));
    }
    return scratch;
}

// Splits block[0, count) around key v into smaller, equal and greater entries, in that order;
// returns how many are smaller and equal. Each entry is stored at every place it might belong
// to, and only the counters move by its key.
template <class Iterator, class Key>
std::pair<std::ptrdiff_t, std::ptrdiff_t> split_block(Iterator block, std::ptrdiff_t count,
                                                      unsigned v, Key key) {
    sa_index* const out = block_scratch(count).data();
    std::ptrdiff_t low = 0;           // next place in out for a smaller entry
    std::ptrdiff_t high = count - 1;  // next place in out for a greater entry
    std::ptrdiff_t same = 0;          // next place in the block for an equal entry
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        if (i + prefetch_ahead < count) prefetch_key(key, block[i + prefetch_ahead]);
        const sa_index x = block[i];
        const unsigned k = static_cast<unsigned char>(key(x));
        out[low] = x;
        out[high] = x;
        block[same] = x;
        low += k < v;
        high -= k > v;
        same += k == v;
    }
    std::copy_backward(block, block + same, block + low + same);
    std::copy(out, out + low, block);
    std::copy(out + high + 1, out + count, block + low + same);
    return {low, same};
}

// The segments of `kind` (wanted) lying in [from, to) of a layout, clipped to it, or those of
// every other kind (!wanted).
inline std::vector<segment> clip(const std::vector<segment>& layout, std::ptrdiff_t from,
                                 std::ptrdiff_t to, int kind, bool wanted) {
    std::vector<segment> found;
    for (const segment& s : layout) {
        const std::ptrdiff_t a = std::max(from, s.start);
        const std::ptrdiff_t b = std::min(to, s.start + s.length);
        if (a < b && (s.kind == kind) == wanted) found.push_back({a, b - a, s.kind});
    }
    return found;
}

// Exchanges that bring every entry of `kind` in the layout of [from, to) into [from, boundary),
// boundary being from plus their number: the k-th other entry left of the boundary trades
// places with the k-th entry of `kind` right of it. The layout of [boundary, to) afterwards
// goes to `rest`.
inline std::vector<exchange> plan_exchanges(const std::vector<segment>& layout, std::ptrdiff_t from,
                                            std::ptrdiff_t boundary, std::ptrdiff_t to, int kind,
                                            std::vector<segment>& rest) {
    const std::vector<segment> misplaced = clip(layout, from, boundary, kind, false);
    const std::vector<segment> wanted = clip(layout, boundary, to, kind, true);
    rest = clip(layout, boundary, to, kind, false);
    std::vector<exchange> plan;
    std::size_t a = 0, b = 0;               // segments of misplaced and wanted
    std::ptrdiff_t used_a = 0, used_b = 0;  // entries of them already planned
    while (a < misplaced.size() && b < wanted.size()) {
        const std::ptrdiff_t length =
            std::min(misplaced[a].length - used_a, wanted[b].length - used_b);
        plan.push_back({misplaced[a].start + used_a, wanted[b].start + used_b, length});
        rest.push_back({wanted[b].start + used_b, length, misplaced[a].kind});
        used_a += length;
        used_b += length;
        if (used_a == misplaced[a].length) ++a, used_a = 0;
        if (used_b == wanted[b].length) ++b, used_b = 0;
    }
    std::sort(rest.begin(), rest.end(),
              [](const segment& x, const segment& y) { return x.start < y.start; });
    return plan;
}

// Carries out the exchanges of a plan, cut into pieces of at most `piece` entries, on `threads`
// threads.
template <class Iterator>
void run_exchanges(Iterator first, const std::vector<exchange>& plan, std::ptrdiff_t piece,
                   unsigned threads) {
    std::vector<exchange> pieces;
    for (const exchange& e : plan) {
        for (std::ptrdiff_t done = 0; done < e.length; done += piece) {
            pieces.push_back({e.left + done, e.right + done, std::min(piece, e.length - done)});
        }
    }
    velmor::parallel_for(pieces.size(), threads, [&](std::size_t k) {
        const exchange& e = pieces[k];
        std::swap_ranges(first + e.left, first + e.left + e.length, first + e.right);
    });
}

}  // namespace block_partition_detail

// Splits [first, last) (two or more entries) around key v, which at least one entry holds.
// Returns (lt, gt): [first, lt) less, [lt, gt) equal, [gt, last) greater. key(x) is the byte of
// entry x, compared unsigned; blocks of `block` entries are split on `threads` threads.
template <class Iterator, class Key>
std::pair<Iterator, Iterator> block_ternary_partition(Iterator first, Iterator last, unsigned v,
                                                      Key key, std::ptrdiff_t block,
                                                      unsigned threads) {
    namespace detail = block_partition_detail;
    const std::ptrdiff_t m = last - first;
    const std::size_t blocks = static_cast<std::size_t>((m + block - 1) / block);
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> counts(blocks);
    velmor::parallel_for(blocks, threads, [&](std::size_t b) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(b) * block;
        counts[b] = detail::split_block(first + start, std::min(block, m - start), v, key);
    });
    std::vector<detail::segment> layout;
    std::ptrdiff_t smaller = 0;
    std::ptrdiff_t equal = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(b) * block;
        const std::ptrdiff_t end = std::min(m, start + block);
        const std::ptrdiff_t lt = start + counts[b].first;
        const std::ptrdiff_t gt = lt + counts[b].second;
        layout.push_back({start, lt - start, detail::smaller});
        layout.push_back({lt, gt - lt, detail::equal});
        layout.push_back({gt, end - gt, detail::greater});
        smaller += counts[b].first;
        equal += counts[b].second;
    }
    std::vector<detail::segment> rest;
    detail::run_exchanges(first,
                          detail::plan_exchanges(layout, 0, smaller, m, detail::smaller, rest),
                          block, threads);
    std::vector<detail::segment> unused;
    detail::run_exchanges(
        first, detail::plan_exchanges(rest, smaller, smaller + equal, m, detail::equal, unused),
        block, threads);
    return {first + smaller, first + smaller + equal};
}

#endif
