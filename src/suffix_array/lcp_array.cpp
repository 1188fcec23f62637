// The Phi method, in stretches of positions that each run on one thread; see lcp_array.hpp.
#include "suffix_array/lcp_array.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "suffix_array/induced_parts.hpp"

namespace velmor {
namespace {

constexpr std::uint32_t no_row = ~std::uint32_t{0};  // Phi of the first row: nothing above
// Positions per stretch; a stretch starts its common prefix from 0 once, which costs little.
constexpr std::int64_t stretch = std::int64_t{1} << 16;
// Entries ahead whose random access is prefetched.
constexpr std::int64_t ahead = 16;

// Equal bytes of s[x + from, ...) and s[y + from, ...), stopping at the first byte 0 or at n.
std::uint32_t agree(const unsigned char* s, std::uint32_t n, std::uint32_t x, std::uint32_t y,
                    std::uint32_t from) {
    std::uint32_t h = from;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes a step: the first differing byte or the first 0 of s[x..] ends the run.
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint32_t far = std::max(x, y);
    while (std::uint64_t{far} + h + 8 <= n) {
        std::uint64_t u;
        std::uint64_t v;
        std::memcpy(&u, s + x + h, 8);
        std::memcpy(&v, s + y + h, 8);
        const std::uint64_t stop = (u ^ v) | ((u - ones) & ~u & highs);
        if (stop != 0) return h + static_cast<std::uint32_t>(__builtin_ctzll(stop)) / 8;
        h += 8;
    }
#endif
    const std::uint32_t far_end = n - std::max(x, y);
    while (h < far_end && s[x + h] == s[y + h] && s[x + h] != 0) ++h;
    return h;
}

}  // namespace

std::unique_ptr<std::uint32_t[]> permuted_lcp(const unsigned char* text, std::uint32_t n,
                                              const std::int32_t* sa, unsigned threads) {
    using induced_sort_detail::for_each_part;
    using induced_sort_detail::part_ranges;
    std::unique_ptr<std::uint32_t[]> plcp(new std::uint32_t[std::max<std::uint32_t>(n, 1)]);
    if (n == 0) return plcp;
    threads = std::max(1u, threads);
    const part_ranges parts = part_ranges::cut(0, n, threads, stretch);
    // Phi: the suffix just above each suffix, written at the suffix's position.
    for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
        for (std::int64_t i = lo; i < hi; ++i) {
            if (i + ahead < hi) __builtin_prefetch(plcp.get() + sa[i + ahead], 1);
            plcp[sa[i]] = i == 0 ? no_row : static_cast<std::uint32_t>(sa[i - 1]);
        }
    });
    // In place, each position's common prefix with the suffix above it; it shrinks by at most
    // one from one position to the next.
    for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
        std::uint32_t h = 0;
        for (std::int64_t p = lo; p < hi; ++p) {
            if (p + ahead < hi) {
                const std::uint32_t later = plcp[p + ahead];
                if (later != no_row) __builtin_prefetch(text + later);
            }
            const std::uint32_t above = plcp[p];
            if (above == no_row) {
                plcp[p] = h = 0;
                continue;
            }
            h = agree(text, n, static_cast<std::uint32_t>(p), above, h);
            plcp[p] = h;
            if (h > 0) --h;
        }
    });
    return plcp;
}

void gather_lcp(const std::uint32_t* plcp, std::uint32_t n, const std::int32_t* sa,
                std::uint32_t* lcp, unsigned threads) {
    using induced_sort_detail::for_each_part;
    using induced_sort_detail::part_ranges;
    if (n == 0) return;
    threads = std::max(1u, threads);
    const part_ranges parts = part_ranges::cut(0, n, threads, stretch);
    for_each_part(parts, threads, [&](std::size_t, std::int64_t lo, std::int64_t hi) {
        for (std::int64_t i = lo; i < hi; ++i) {
            if (i + ahead < hi) __builtin_prefetch(plcp + sa[i + ahead]);
            lcp[i] = plcp[sa[i]];
        }
    });
    lcp[0] = 0;
}

void lcp_array(const unsigned char* text, std::uint32_t n, const std::int32_t* sa,
               std::uint32_t* lcp, unsigned threads) {
    const std::unique_ptr<std::uint32_t[]> plcp = permuted_lcp(text, n, sa, threads);
    gather_lcp(plcp.get(), n, sa, lcp, threads);
}

}  // namespace velmor
