// Building the matching index of B and scanning texts A against it.
#include "reference/match_index.hpp"

#include <algorithm>
#include <cstring>

#include "parallel/parallel_for.hpp"
#include "parallel/thread_cap.hpp"
#include "sequences/clean_text.hpp"

namespace {

using velmor::kSeparator;
constexpr std::uint8_t kNearCap = 255;
// Below this many positions per chunk, starting a thread costs more than it saves.
constexpr std::uint32_t kMinChunk = 1u << 16;
// Positions matched between two reports of progress, when progress is asked for.
constexpr std::uint32_t kProgressStretch = 1u << 18;
// Streams interleaved per chunk, and the fewest positions worth a stream of their own.
constexpr std::uint32_t kStreams = 16;
constexpr std::uint32_t kMinStream = 2048;
// Intervals below this many rows are searched group by group rather than by bisection, and
// the text behind up to kPrefetchGroups groups is fetched ahead.
constexpr std::uint32_t kScanRows = 64;
constexpr std::uint32_t kPrefetchGroups = 8;
// Entries of 4 bytes in a 64-byte cache line.
constexpr std::uint32_t kRowsPerLine = 16;
// Runs of matching text longer than kShortRun bytes are compared kLongBlock bytes at a time.
constexpr std::uint32_t kShortRun = 64;
constexpr std::uint32_t kLongBlock = 512;
// Non-overlapping mode keeps a length of 16 bits per position of A (8 MiB) for this many
// positions at a time, and finds longer matches again when it needs them.
constexpr std::uint32_t kPieceBlock = 1u << 22;
constexpr std::uint32_t kPieceCap = 0xffff;

inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Length of the run x[from..] = y[from..] without "#" in x, up to x[to - 1].
std::uint32_t AgreeWords(const unsigned char* x, const unsigned char* y, std::uint32_t from,
                         std::uint32_t to) {
    std::uint32_t t = from;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes per step: the first differing byte, or the first "#" of x, ends the run.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    for (; t + 8 <= to; t += 8) {
        std::uint64_t u;
        std::uint64_t v;
        std::memcpy(&u, x + t, 8);
        std::memcpy(&v, y + t, 8);
        const std::uint64_t hash = u ^ (kOnes * kSeparator);
        // The lowest flagged byte is exactly the first "#"; flags above it may be spurious.
        const std::uint64_t stop = (u ^ v) | ((hash - kOnes) & ~hash & kHighs);
        if (stop != 0) return t + static_cast<std::uint32_t>(__builtin_ctzll(stop)) / 8;
    }
#endif
    while (t < to && x[t] == y[t] && x[t] != kSeparator) ++t;
    return t;
}

// A thread count as the callers give it: 0 stands for every CPU the process may run on.
unsigned Resolve(unsigned threads) { return threads != 0 ? threads : velmor::AllowedCpuCount(); }

std::vector<std::int32_t> Inverse(const std::int32_t* sa, std::uint32_t m, unsigned threads) {
    std::vector<std::int32_t> isa(m);
    velmor::ForEachChunk(
        0, m, threads, kMinChunk, [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
            for (std::uint32_t r = from; r < to; ++r)
                isa[static_cast<std::uint32_t>(sa[r])] = static_cast<std::int32_t>(r);
        });
    return isa;
}

}  // namespace

CMatchIndex::CMatchIndex(const unsigned char* b, std::uint32_t m, const std::int32_t* sa,
                         unsigned threads)
    : m_text(b),
      m_len(m),
      m_sa(sa),
      m_isa(Inverse(sa, m, Resolve(threads))),
      m_lcp(b, m, sa, m_isa.data(), Resolve(threads)),
      m_near(m),
      m_minChunk(kMinChunk),
      m_pieceBlock(kPieceBlock),
      m_minStream(kMinStream) {
    threads = Resolve(threads);
    const std::uint8_t* lcp = m_lcp.Bytes();  // min(255, LCP), all that the cap needs
    velmor::ForEachChunk(
        0, m, threads, kMinChunk, [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
            for (std::uint32_t j = from; j < to; ++j) {
                const std::uint32_t r = static_cast<std::uint32_t>(m_isa[j]);
                m_near[j] = std::max(lcp[r], r + 1 < m ? lcp[r + 1] : std::uint8_t{0});
            }
        });
    // The suffixes starting with byte c are the occurrences of c, in byte order.
    std::fill(std::begin(m_count), std::end(m_count), 0);
    for (std::uint32_t j = 0; j < m; ++j) ++m_count[b[j]];
    std::uint32_t row = 0;
    for (unsigned c = 0; c < 256; ++c) {
        m_first[c] = row;
        row += m_count[c];
    }
}

void CMatchIndex::SetSplit(std::uint32_t minChunk, std::uint32_t pieceBlock,
                           std::uint32_t minStream) {
    m_minStream = std::max<std::uint32_t>(1, minStream);
    m_minChunk = std::max<std::uint32_t>(1, minChunk);
    m_pieceBlock = std::max<std::uint32_t>(1, pieceBlock);
}

std::uint64_t CMatchIndex::MemoryBytes() const {
    return m_isa.capacity() * sizeof(m_isa[0]) + m_lcp.MemoryBytes() + m_near.capacity() +
           sizeof(*this);
}

std::uint32_t CMatchIndex::Agree(const unsigned char* a, std::uint32_t n, std::uint32_t p,
                                 std::uint32_t q) const {
    const std::uint32_t limit = std::min(n - p, m_len - q);
    const unsigned char* x = a + p;
    const unsigned char* y = m_text + q;
    // Most runs end within a few words; a run that gets past kShortRun goes on in whole blocks
    // that agree and hold no "#", at the speed of the library's memcmp and memchr.
    std::uint32_t t = AgreeWords(x, y, 0, std::min(limit, kShortRun));
    if (t < std::min(limit, kShortRun)) return t;
    while (t + kLongBlock <= limit && std::memcmp(x + t, y + t, kLongBlock) == 0 &&
           std::memchr(x + t, kSeparator, kLongBlock) == nullptr)
        t += kLongBlock;
    return AgreeWords(x, y, t, limit);
}

CMatchIndex::Match CMatchIndex::Extend(const unsigned char* a, std::uint32_t n, std::uint32_t p,
                                       std::uint32_t lo, std::uint32_t hi,
                                       std::uint32_t depth) const {
    for (;;) {
        if (p + depth == n || a[p + depth] == kSeparator) break;
        if (lo == hi) {
            const std::uint32_t q = static_cast<std::uint32_t>(m_sa[lo]);
            return {depth + Agree(a, n, p + depth, q + depth), q};
        }
        // Rows lo..hi all share depth characters, so they are sorted by the next one (a suffix
        // that ends there first), in groups of equal next character that begin where the LCP
        // equals depth. A short interval is walked group by group, reading B once per group;
        // a long one is bisected.
        const unsigned c = a[p + depth];
        std::uint32_t first = lo;
        if (hi - lo < kScanRows) {
            for (;;) {
                const std::uint32_t at = static_cast<std::uint32_t>(m_sa[first]) + depth;
                if (at != m_len && m_text[at] >= c) break;
                do ++first;
                while (first <= hi && m_lcp.Above(first, depth));
                if (first > hi) break;
            }
            if (first > hi) break;
            const std::uint32_t at = static_cast<std::uint32_t>(m_sa[first]) + depth;
            if (m_text[at] != c) break;
            std::uint32_t last = first;
            while (last < hi && m_lcp.Above(last + 1, depth)) ++last;
            hi = last;
        } else {
            std::uint32_t last = hi + 1;
            while (first < last) {
                const std::uint32_t mid = first + (last - first) / 2;
                const std::uint32_t at = static_cast<std::uint32_t>(m_sa[mid]) + depth;
                if (at == m_len || m_text[at] < c) {
                    first = mid + 1;
                } else {
                    last = mid;
                }
            }
            if (first > hi) break;
            const std::uint32_t at = static_cast<std::uint32_t>(m_sa[first]) + depth;
            if (at == m_len || m_text[at] != c) break;
            hi = std::min(hi, m_lcp.FirstBelow(first + 1, depth + 1) - 1);
        }
        lo = first;
        ++depth;
    }
    return {depth, depth > 0 ? static_cast<std::uint32_t>(m_sa[lo]) : 0};
}

CMatchIndex::Match CMatchIndex::Fresh(const unsigned char* a, std::uint32_t n,
                                      std::uint32_t p) const {
    const unsigned char c = a[p];
    if (c == kSeparator || m_count[c] == 0) return {0, 0};
    return Extend(a, n, p, m_first[c], m_first[c] + m_count[c] - 1, 1);
}

CMatchIndex::Match CMatchIndex::Follow(const unsigned char* a, std::uint32_t n, std::uint32_t p,
                                       Match previous) const {
    if (previous.length <= 1) return Fresh(a, n, p);
    const std::uint32_t k = previous.length - 1;
    const std::uint32_t where = previous.where + 1;
    if (p + k == n || a[p + k] == kSeparator || (m_near[where] < k && m_near[where] != kNearCap))
        return {k, where};
    const std::uint32_t row = static_cast<std::uint32_t>(m_isa[where]);
    return Extend(a, n, p, m_lcp.LastBelow(row, k), m_lcp.FirstBelow(row + 1, k) - 1, k);
}

template <class Sink>
void CMatchIndex::Scan(const unsigned char* a, std::uint32_t n, std::uint32_t begin,
                       std::uint32_t end, Sink&& sink) const {
    // Each search waits on memory far more than it computes. So the range runs as several
    // streams, each over its own stretch, advanced in turn: a stream asks for the memory its
    // next step needs and yields, and by its next turn the data has arrived. Every match found
    // is exact, so the split changes nothing in the results.
    enum Phase { kNext, kWiden, kExtend, kDone };
    struct Stream {
        std::uint32_t p, end;  // next position, end of the stream's stretch
        Match match;           // at p - 1; while searching at p, the depth reached and its start
        std::uint32_t lo, hi;  // rows (kWiden: lo is the row of match.where)
        Phase phase;
    };
    const std::uint32_t length = end - begin;
    const std::uint32_t count =
        std::max<std::uint32_t>(1, std::min<std::uint32_t>(kStreams, length / m_minStream));
    Stream streams[kStreams];
    Match reach{0, 0};  // the match, found at reachAt, that reaches furthest so far
    std::uint32_t reachAt = 0;
    for (std::uint32_t s = 0; s < count; ++s) {
        const std::uint32_t from =
            begin + static_cast<std::uint32_t>(std::uint64_t{length} * s / count);
        const std::uint32_t to =
            begin + static_cast<std::uint32_t>(std::uint64_t{length} * (s + 1) / count);
        streams[s] = {from, to, {0, 0}, 0, 0, kNext};
        if (from == to) continue;
        // A stream's first match is found here, one after another, because a long match found
        // for an earlier stream often covers this start: then the search goes on from what it
        // covers instead of comparing the whole run again (identical texts would otherwise
        // compare to the end of A once per stream).
        Match first;
        if (reachAt < from && reachAt + reach.length > from) {
            const std::uint32_t skip = from - reachAt;
            first = Follow(a, n, from, {reach.length - skip + 1, reach.where + skip - 1});
        } else {
            first = Fresh(a, n, from);
        }
        sink(from, first.length);
        streams[s].p = from + 1;
        streams[s].match = first;
        if (from + first.length > reachAt + reach.length) {
            reach = first;
            reachAt = from;
        }
    }
    const std::uint8_t* lcp = m_lcp.Bytes();
    std::uint32_t live = count;
    while (live > 0) {
        for (std::uint32_t s = 0; s < count; ++s) {
            Stream& st = streams[s];
            switch (st.phase) {
                case kDone:
                    break;
                case kNext:
                    // Positions whose match follows from the previous one run on without a pause.
                    for (;;) {
                        if (st.p == st.end) {
                            st.phase = kDone;
                            --live;
                            break;
                        }
                        const std::uint32_t p = st.p;
                        if (st.match.length > 1) {
                            // Dropping the first character leaves a match of length - 1 that
                            // starts one position further on in B.
                            const std::uint32_t k = st.match.length - 1;
                            const std::uint32_t where = st.match.where + 1;
                            st.match = {k, where};
                            // Stopped at the end of A or at "#", it still does; and when no other
                            // suffix shares k characters, this one failed to go further.
                            if (p + k == n || a[p + k] == kSeparator ||
                                (m_near[where] < k && m_near[where] != kNearCap)) {
                                sink(p, k);
                                ++st.p;
                                continue;
                            }
                            st.lo = static_cast<std::uint32_t>(m_isa[where]);
                            // The rows around it, where the interval will most likely lie.
                            for (std::uint32_t r = st.lo > kRowsPerLine ? st.lo - kRowsPerLine : 0;
                                 r <= st.lo + kRowsPerLine && r < m_len; r += kRowsPerLine) {
                                Prefetch(lcp + r);
                                Prefetch(m_sa + r);
                            }
                            st.phase = kWiden;
                            break;
                        }
                        const unsigned char c = a[p];
                        if (c == kSeparator || m_count[c] == 0) {
                            st.match = {0, 0};
                            sink(p, 0);
                            ++st.p;
                            continue;
                        }
                        st.match = {1, 0};
                        st.lo = m_first[c];
                        st.hi = m_first[c] + m_count[c] - 1;
                        Prefetch(m_sa + st.lo + (st.hi - st.lo) / 2);
                        st.phase = kExtend;
                        break;
                    }
                    break;
                case kWiden: {
                    const std::uint32_t row = st.lo;
                    const std::uint32_t k = st.match.length;
                    st.lo = m_lcp.LastBelow(row, k);
                    st.hi = m_lcp.FirstBelow(row + 1, k) - 1;
                    if (st.hi - st.lo < kScanRows) {
                        // The characters that the group steps of Extend will read next.
                        std::uint32_t x = st.lo;
                        for (std::uint32_t g = 0; g < kPrefetchGroups && x <= st.hi; ++g) {
                            Prefetch(m_text + m_sa[x] + k);
                            do ++x;
                            while (x <= st.hi && m_lcp.Above(x, k));
                        }
                    } else {
                        Prefetch(m_sa + st.lo + (st.hi - st.lo) / 2);
                    }
                    st.phase = kExtend;
                    break;
                }
                case kExtend:
                    st.match = Extend(a, n, st.p, st.lo, st.hi, st.match.length);
                    sink(st.p, st.match.length);
                    ++st.p;
                    if (st.match.length > 1) {
                        Prefetch(m_near.data() + st.match.where + 1);
                        Prefetch(m_isa.data() + st.match.where + 1);
                    }
                    st.phase = kNext;
                    break;
            }
        }
    }
}

std::vector<std::uint32_t> CMatchIndex::MatchLengths(const unsigned char* a,
                                                     std::uint32_t n) const {
    std::vector<std::uint32_t> lengths(n);
    Scan(a, n, 0, n, [&](std::uint32_t p, std::uint32_t k) { lengths[p] = k; });
    return lengths;
}

std::uint64_t CMatchIndex::OverlappingTotal(const unsigned char* a, std::uint32_t n,
                                            unsigned threads,
                                            std::atomic<std::uint64_t>* progress) const {
    threads = Resolve(threads);
    std::vector<std::uint64_t> sums(velmor::ChunkCount(0, n, threads, m_minChunk), 0);
    velmor::ForEachChunk(
        0, n, threads, m_minChunk,
        [&](std::uint32_t begin, std::uint32_t end, std::uint32_t chunk) {
            std::uint64_t sum = 0;
            // Reported stretch by stretch; each stretch starting afresh changes no
            // match length.
            const std::uint32_t stretch = progress != nullptr ? kProgressStretch : end;
            for (std::uint32_t from = begin; from < end;) {
                const std::uint32_t to = end - from > stretch ? from + stretch : end;
                Scan(a, n, from, to, [&](std::uint32_t, std::uint32_t k) { sum += k; });
                if (progress != nullptr) progress->fetch_add(to - from);
                from = to;
            }
            sums[chunk] = sum;
        });
    std::uint64_t total = 0;
    for (std::uint64_t s : sums) total += s;
    return total;
}

std::uint64_t CMatchIndex::NonOverlappingPieces(const unsigned char* a, std::uint32_t n,
                                                unsigned threads,
                                                std::atomic<std::uint64_t>* progress) const {
    threads = Resolve(threads);
    // The match lengths of a block of A, capped at 16 bits, are found in parallel; the greedy
    // walk over them is cheap and runs alone. A capped length is looked up again exactly.
    std::vector<std::uint16_t> capped(std::min(n, m_pieceBlock));
    std::uint64_t pieces = 0;
    std::uint32_t p = 0;
    for (std::uint32_t blockBegin = 0; blockBegin < n;
         blockBegin += static_cast<std::uint32_t>(capped.size())) {
        const std::uint32_t blockEnd =
            blockBegin +
            std::min<std::uint32_t>(n - blockBegin, static_cast<std::uint32_t>(capped.size()));
        if (p >= blockEnd) continue;
        velmor::ForEachChunk(p, blockEnd, threads, m_minChunk,
                             [&](std::uint32_t begin, std::uint32_t end, std::uint32_t) {
                                 Scan(a, n, begin, end, [&](std::uint32_t q, std::uint32_t k) {
                                     capped[q - blockBegin] = static_cast<std::uint16_t>(
                                         std::min<std::uint32_t>(k, kPieceCap));
                                 });
                             });
        while (p < blockEnd) {
            std::uint32_t k = capped[p - blockBegin];
            if (k == kPieceCap) k = Fresh(a, n, p).length;
            ++pieces;
            p += k > 0 ? k : 1;
        }
        if (progress != nullptr) progress->store(std::min(p, n));
    }
    return pieces + 1;  // the end position n is one more, empty piece
}
