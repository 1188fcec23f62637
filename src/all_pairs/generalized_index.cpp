// Building the joined text, its suffix array (our own difference-cover sorter), the LCP by the
// Phi method, and the text of every row.
#include "all_pairs/generalized_index.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/match_threads.hpp"
#include "suffix_array/construct_suffix_array.hpp"
#include "suffix_array/make_sa.hpp"

namespace all_pairs {
namespace {

constexpr unsigned char kSeparator = '#';
constexpr unsigned char kEnd = 0;                    // ends a text and every match in S
constexpr std::uint32_t kNoRow = ~std::uint32_t{0};  // Phi of the first row: nothing above
// Stretches of work handed to one thread; a Phi stretch also starts its LCP from scratch once.
constexpr std::uint32_t kStretch = 1u << 18;

unsigned char Joined(unsigned char b) {
    if (b == kSeparator) return kEnd;
    return b < kSeparator ? static_cast<unsigned char>(b + 1) : b;
}

// Number of equal bytes of s[x..] and s[y..] from `from` on, stopping before the first 0. s ends
// with 0, so neither side can run past it.
std::uint32_t AgreeToEnd(const unsigned char* s, std::uint32_t n, std::uint32_t x, std::uint32_t y,
                         std::uint32_t from) {
    std::uint32_t h = from;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes per step: the first differing byte, or the first 0 of s[x..], ends the run.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint32_t far = std::max(x, y);
    while (far + h + 8 <= n) {
        std::uint64_t u;
        std::uint64_t v;
        std::memcpy(&u, s + x + h, 8);
        std::memcpy(&v, s + y + h, 8);
        const std::uint64_t stop = (u ^ v) | ((u - kOnes) & ~u & kHighs);
        if (stop != 0) return h + static_cast<std::uint32_t>(__builtin_ctzll(stop)) / 8;
        h += 8;
    }
#endif
    (void)n;
    while (s[x + h] == s[y + h] && s[x + h] != kEnd) ++h;
    return h;
}

void ForEachStretch(std::uint32_t n, unsigned threads,
                    const std::function<void(std::uint32_t, std::uint32_t)>& work) {
    const std::uint32_t stretches = (n + kStretch - 1) / kStretch;
    ForEachChunk(0, stretches, threads, 1,
                 [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
                     for (std::uint32_t k = from; k < to; ++k)
                         work(k * kStretch, static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                                n, std::uint64_t{k + 1} * kStretch)));
                 });
}

}  // namespace

std::uint64_t CGeneralizedIndex::JoinedLength(const std::vector<Column>& columns,
                                              const std::vector<std::uint32_t>& members) {
    std::uint64_t n = 0;
    for (std::uint32_t k : members) {
        n += std::uint64_t{columns[k].text.size} + 1;
        if (columns[k].hasSecond) n += std::uint64_t{columns[k].second.size} + 1;
    }
    return n;
}

std::uint64_t CGeneralizedIndex::PeakBytes(std::uint64_t n) {
    return n * (sizeof(unsigned char) + sizeof(std::int32_t) + 2 * sizeof(std::uint32_t));
}

CGeneralizedIndex::CGeneralizedIndex(const std::vector<Column>& columns,
                                     const std::vector<std::uint32_t>& members, unsigned threads) {
    const std::uint64_t joined = JoinedLength(columns, members);
    if (joined > longest_text) throw std::length_error("all-pairs index over the text limit");
    const std::uint32_t n = static_cast<std::uint32_t>(joined);
    m_size = n;

    std::vector<unsigned char> s(n);
    m_starts.resize(2 * members.size());
    std::uint32_t at = 0;
    auto append = [&](const TextSpan& text) {
        for (std::uint32_t p = 0; p < text.size; ++p) s[at + p] = Joined(text.data[p]);
        at += text.size;
        s[at++] = kEnd;
    };
    for (std::size_t k = 0; k < members.size(); ++k) {
        const Column& column = columns[members[k]];
        m_starts[2 * k] = at;
        append(column.text);
        m_starts[2 * k + 1] = at;
        if (column.hasSecond) append(column.second);
    }

    m_sa.resize(n);
    construct_suffix_array(s.begin(), s.end(), m_sa.begin(), m_sa.end());

    // Phi, then in place the LCP of each text position with the suffix just above it in the
    // suffix array (PLCP). The LCP at p + 1 is at least the LCP at p minus one, so each stretch
    // compares little beyond its first position.
    std::vector<std::uint32_t> plcp(n);
    ForEachStretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i < to; ++i)
            plcp[static_cast<std::uint32_t>(m_sa[i])] =
                i == 0 ? kNoRow : static_cast<std::uint32_t>(m_sa[i - 1]);
    });
    const unsigned char* text = s.data();
    ForEachStretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
        std::uint32_t h = 0;
        for (std::uint32_t p = from; p < to; ++p) {
            const std::uint32_t above = plcp[p];
            if (above == kNoRow) {
                plcp[p] = h = 0;
                continue;
            }
            h = AgreeToEnd(text, n, p, above, h);
            plcp[p] = h;
            if (h > 0) --h;
        }
    });
    m_lcp.assign(std::uint64_t{n} + 1, 0);
    ForEachStretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i < to; ++i)
            m_lcp[i] = plcp[static_cast<std::uint32_t>(m_sa[i])];
    });
    std::vector<std::uint32_t>().swap(plcp);

    m_text.resize(n);
    ForEachStretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i < to; ++i) {
            const std::uint32_t p = static_cast<std::uint32_t>(m_sa[i]);
            // The last text id starting at or before p; absent (empty) texts share their start
            // with the next one and are passed over.
            const std::uint32_t t = static_cast<std::uint32_t>(
                std::upper_bound(m_starts.begin(), m_starts.end(), p) - m_starts.begin() - 1);
            m_text[i] = text[p] == kEnd ? kNoText : t;
        }
    });
}

}  // namespace all_pairs
