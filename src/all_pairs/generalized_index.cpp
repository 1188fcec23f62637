// Building the joined text, its suffix array (our own difference-cover sorter), the LCP by the
// Phi method, and the text of every row.
#include "all_pairs/generalized_index.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "parallel/parallel_for.hpp"
#include "sequences/clean_text.hpp"
#include "suffix_array/construct_suffix_array.hpp"
#include "suffix_array/sa_index.hpp"

namespace all_pairs {
namespace {

constexpr unsigned char kEnd = 0;                    // ends a text and every match in S
constexpr std::uint32_t kNoRow = ~std::uint32_t{0};  // Phi of the first row: nothing above
// Stretches of work handed to one thread; a Phi stretch also starts its LCP from scratch once.
constexpr std::uint32_t kStretch = 1u << 18;

unsigned char Joined(unsigned char b) {
    if (b == velmor::kSeparator) return kEnd;
    return b < velmor::kSeparator ? static_cast<unsigned char>(b + 1) : b;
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
    velmor::ForEachChunk(
        0, stretches, threads, 1, [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
            for (std::uint32_t k = from; k < to; ++k)
                work(k * kStretch, static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                       n, std::uint64_t{k + 1} * kStretch)));
        });
}

// The text id of a position of S that is not a 0, in O(1) for all but the blocks where texts
// start: a table of the id at the start of every block of positions, searched between two
// neighbouring entries only when they differ.
class CTextOfPosition {
  public:
    CTextOfPosition(const std::vector<std::uint32_t>& starts, std::uint32_t n)
        : m_starts(starts), m_first((std::uint64_t{n} >> kShift) + 2) {
        for (std::size_t b = 0; b < m_first.size(); ++b)
            m_first[b] = Search(
                0, static_cast<std::uint32_t>(starts.size()),
                static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{b} << kShift, n)));
    }
    std::uint32_t operator()(std::uint32_t p) const {
        const std::uint32_t b = p >> kShift;
        const std::uint32_t low = m_first[b];
        const std::uint32_t high = m_first[b + 1];
        return low == high ? low : Search(low, high + 1, p);
    }

  private:
    static constexpr unsigned kShift = 12;  // positions per block: 4096
    // The last id in [from, to) whose start is at most p; the caller knows there is one.
    std::uint32_t Search(std::uint32_t from, std::uint32_t to, std::uint32_t p) const {
        return static_cast<std::uint32_t>(
            std::upper_bound(m_starts.begin() + from, m_starts.begin() + to, p) - m_starts.begin() -
            1);
    }
    const std::vector<std::uint32_t>& m_starts;
    std::vector<std::uint32_t> m_first;  // id at the first position of each block
};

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

bool CGeneralizedIndex::ShortTextIds(std::uint32_t members, bool wideIds) {
    return !wideIds && members < kShortIdMembers;
}

std::uint64_t CGeneralizedIndex::PeakBytes(std::uint64_t n, std::uint32_t members,
                                           bool keepSuffixArray, bool wideIds) {
    // Kept: suffix array, PLCP and LCP while the LCP is gathered. Otherwise: suffix array, PLCP
    // and text ids while the ids are made and the LCP takes the suffix array's place. The sort
    // held less: the text, the suffix array and under a byte per byte of ranks.
    const std::uint64_t ids =
        ShortTextIds(members, wideIds) ? sizeof(std::uint16_t) : sizeof(std::uint32_t);
    return n * (keepSuffixArray ? sizeof(std::int32_t) + 2 * sizeof(std::uint32_t)
                                : sizeof(std::int32_t) + sizeof(std::uint32_t) + ids);
}

std::uint64_t CGeneralizedIndex::HeldBytes(std::uint64_t n, std::uint32_t members,
                                           bool keepSuffixArray, bool wideIds) {
    const std::uint64_t ids =
        ShortTextIds(members, wideIds) ? sizeof(std::uint16_t) : sizeof(std::uint32_t);
    return n * (sizeof(std::uint32_t) + ids + (keepSuffixArray ? sizeof(std::int32_t) : 0));
}

CGeneralizedIndex::CGeneralizedIndex(const std::vector<Column>& columns,
                                     const std::vector<std::uint32_t>& members, unsigned threads,
                                     bool keepSuffixArray, bool wideIds,
                                     velmor::WorkCounter* progress)
    : m_shortIds(ShortTextIds(static_cast<std::uint32_t>(members.size()), wideIds)) {
    const std::uint64_t joined = JoinedLength(columns, members);
    if (joined > longest_text) throw std::length_error("all-pairs index over the text limit");
    const std::uint32_t n = static_cast<std::uint32_t>(joined);
    m_size = n;

    std::vector<unsigned char> s(n);
    m_starts.resize(2 * members.size());
    std::uint32_t at = 0;
    std::uint32_t zeroRows = 0;  // bytes 0 of S: one per text and one per "#"
    auto append = [&](const TextSpan& text) {
        for (std::uint32_t p = 0; p < text.size; ++p) {
            const unsigned char b = Joined(text.data[p]);
            s[at + p] = b;
            zeroRows += b == kEnd;
        }
        at += text.size;
        s[at++] = kEnd;
        ++zeroRows;
    };
    for (std::size_t k = 0; k < members.size(); ++k) {
        const Column& column = columns[members[k]];
        m_starts[2 * k] = at;
        append(column.text);
        m_starts[2 * k + 1] = at;
        if (column.hasSecond) append(column.second);
    }

    // Arrays are left uninitialised: their first touch is in the passes on all threads. The
    // suffix array has room for the LCP's last entry, for when the LCP takes its place.
    m_sa.reset(new sa_index[std::uint64_t{n} + 1]);
    {
        // The sort counts n units; the run's progress counts kSortUnitsPerByte for each.
        velmor::WorkCounter sorting;
        std::uint64_t counted = 0;
        if (progress != nullptr) {
            sorting.OnMilestone([&] {
                const std::uint64_t done = sorting.Done();
                progress->AddMilestone((done - counted) * kSortUnitsPerByte);
                counted = done;
            });
        }
        const std::vector<unsigned char>& joinedText = s;
        construct_suffix_array(joinedText.begin(), joinedText.end(), m_sa.get(), m_sa.get() + n,
                               threads, &sorting);
    }

    // Phi, then in place the LCP of each text position with the suffix just above it in the
    // suffix array (PLCP). The LCP at p + 1 is at least the LCP at p minus one, so each stretch
    // compares little beyond its first position.
    std::unique_ptr<std::uint32_t[]> plcp(new std::uint32_t[n]);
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
    // Nothing below reads the text: its bytes go before the LCP is gathered.
    std::vector<unsigned char>().swap(s);
    if (progress != nullptr) progress->AddMilestone(std::uint64_t{n} * kLcpUnitsPerByte);

    // With the suffix array kept, the LCP gets its own array and the PLCP goes before the text
    // ids are made; otherwise the text ids are made first and the LCP is gathered over the
    // suffix array, each row's entry read before it is overwritten.
    auto gather = [&](std::uint32_t* lcp) {
        ForEachStretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
            for (std::uint32_t i = from; i < to; ++i)
                lcp[i] = plcp[static_cast<std::uint32_t>(m_sa[i])];
        });
        lcp[n] = 0;
    };
    if (keepSuffixArray) {
        m_ownLcp.reset(new std::uint32_t[std::uint64_t{n} + 1]);
        gather(m_ownLcp.get());
        m_lcp = m_ownLcp.get();
        plcp.reset();
    }
    // 0 is the smallest byte, so the rows of suffixes starting with it come first; every other
    // row belongs to the last text id starting at or before its position. Absent (empty) texts
    // share their start with the next one and are passed over.
    const CTextOfPosition textOf(m_starts, n);
    auto label = [&](auto* ids, auto none) {
        ForEachStretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
            for (std::uint32_t i = from; i < to; ++i)
                ids[i] =
                    i < zeroRows
                        ? none
                        : static_cast<decltype(none)>(textOf(static_cast<std::uint32_t>(m_sa[i])));
        });
    };
    if (ShortTextIds()) {
        m_shortText.reset(new std::uint16_t[n]);
        label(m_shortText.get(), kNoShortText);
    } else {
        m_text.reset(new std::uint32_t[n]);
        label(m_text.get(), kNoText);
    }
    if (!keepSuffixArray) {
        // Signed and unsigned forms of one type may name the same storage.
        m_lcp = reinterpret_cast<std::uint32_t*>(m_sa.get());
        gather(reinterpret_cast<std::uint32_t*>(m_sa.get()));
        m_keptSa = false;
    }
}

}  // namespace all_pairs
