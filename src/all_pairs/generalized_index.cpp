// Building the joined text, its suffix array (our own induced sorter), the LCP by the Phi method,
// and the text of every row.
#include "all_pairs/generalized_index.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "all_pairs/text_of_position.hpp"
#include "parallel/parallel_for.hpp"
#include "sequences/clean_text.hpp"
#include "suffix_array/induced_sort.hpp"
#include "suffix_array/lcp_array.hpp"
#include "suffix_array/sa_index.hpp"

namespace all_pairs {
namespace {

constexpr unsigned char kEnd = 0;  // ends a text and every match in S
// "#" in S when the texts are in their own order (member_arrays.hpp); the LCP reads it as 0.
constexpr unsigned char kOwnSeparator = 1;
// Stretches of work handed to one thread.
constexpr std::uint32_t kStretch = 1u << 18;

unsigned char Joined(unsigned char b, bool ownOrder) {
    if (b == velmor::kSeparator) return ownOrder ? kOwnSeparator : kEnd;
    return b < velmor::kSeparator ? static_cast<unsigned char>(b + 1) : b;
}

// Whether every byte of the members' texts is "#" or above, on all threads.
bool NoneBelowSeparator(const std::vector<Column>& columns,
                        const std::vector<std::uint32_t>& members, unsigned threads) {
    auto below = [](const TextSpan& text) {
        return std::any_of(text.data, text.data + text.size,
                           [](unsigned char b) { return b < velmor::kSeparator; });
    };
    std::vector<std::uint8_t> found(members.size(), 0);
    velmor::ForEachChunk(0, static_cast<std::uint32_t>(members.size()), threads, 1,
                         [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
                             for (std::uint32_t k = from; k < to; ++k) {
                                 const Column& column = columns[members[k]];
                                 found[k] = below(column.text) ||
                                            (column.hasSecond && below(column.second));
                             }
                         });
    return std::none_of(found.begin(), found.end(), [](std::uint8_t f) { return f != 0; });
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
                                     velmor::WorkCounter* progress, const SortedHook& onSorted)
    : m_shortIds(ShortTextIds(static_cast<std::uint32_t>(members.size()), wideIds)) {
    const std::uint64_t joined = JoinedLength(columns, members);
    if (joined > longest_text) throw std::length_error("all-pairs index over the text limit");
    const std::uint32_t n = static_cast<std::uint32_t>(joined);
    m_size = n;

    // Either way "#" and the ends are S's smallest bytes, and the only ones that end a match.
    const bool ownOrder = NoneBelowSeparator(columns, members, threads);
    const unsigned char lastCut = ownOrder ? kOwnSeparator : kEnd;
    // S is laid out first, then its bytes are copied in pieces on all threads: one thread took a
    // tenth of a second over 60 MB, faulting in every page alone.
    struct Piece {
        const unsigned char* from;
        std::uint32_t at, size;
    };
    std::vector<Piece> pieces;
    std::vector<std::pair<std::uint32_t, unsigned char>> ends;  // each text's end in S
    m_starts.resize(2 * members.size());
    std::uint32_t at = 0;
    auto place = [&](const TextSpan& text, unsigned char end) {
        for (std::uint32_t p = 0; p < text.size; p += kStretch)
            pieces.push_back({text.data + p, at + p, std::min(kStretch, text.size - p)});
        at += text.size;
        ends.emplace_back(at++, end);
    };
    for (std::size_t k = 0; k < members.size(); ++k) {
        const Column& column = columns[members[k]];
        m_starts[2 * k] = at;
        // A second text follows as it does in the member's own text, after a "#".
        place(column.text, column.hasSecond ? lastCut : kEnd);
        m_starts[2 * k + 1] = at;
        if (column.hasSecond) place(column.second, kEnd);
    }
    std::unique_ptr<unsigned char[]> s(new unsigned char[n]);
    std::vector<std::uint32_t> cuts(pieces.size(), 0);
    velmor::parallel_for(pieces.size(), threads, [&](std::size_t k) {
        const Piece& piece = pieces[k];
        std::uint32_t cut = 0;
        for (std::uint32_t p = 0; p < piece.size; ++p) {
            const unsigned char b = Joined(piece.from[p], ownOrder);
            s[piece.at + p] = b;
            cut += b <= lastCut;
        }
        cuts[k] = cut;
    });
    for (const auto& [end, byte] : ends) s[end] = byte;
    // Bytes of S that end a match: one per text and one per "#".
    std::uint32_t cutRows = static_cast<std::uint32_t>(ends.size());
    for (const std::uint32_t cut : cuts) cutRows += cut;

    // Arrays are left uninitialised: their first touch is in the passes on all threads. The
    // suffix array has room for the LCP's last entry, for when the LCP takes its place.
    m_sa.reset(new sa_index[std::uint64_t{n} + 1]);
    // The induced sorter gives the one suffix array of S, as any sorter would; its progress
    // is counted when it ends.
    velmor::induced_suffix_array(s.get(), n, m_sa.get(), threads);
    if (progress != nullptr) progress->AddMilestone(std::uint64_t{n} * kSortUnitsPerByte);
    if (onSorted)
        onSorted(CSortedMembers(m_sa.get(), n, columns, members, m_starts, ownOrder, threads));
    if (ownOrder) {
        ForEachStretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
            for (std::uint32_t i = from; i < to; ++i)
                if (s[i] == kOwnSeparator) s[i] = kEnd;
        });
    }

    // The LCP of each text position with the suffix just above it (PLCP) needs the text; the
    // gather into row order does not.
    std::unique_ptr<std::uint32_t[]> plcp = velmor::permuted_lcp(s.get(), n, m_sa.get(), threads);
    // Nothing below reads the text: its bytes go before the LCP is gathered.
    s.reset();

    // With the suffix array kept, the LCP gets its own array and the PLCP goes before the text
    // ids are made; otherwise the text ids are made first and the LCP is gathered over the
    // suffix array, each row's entry read before it is overwritten.
    auto gather = [&](std::uint32_t* lcp) {
        velmor::gather_lcp(plcp.get(), n, m_sa.get(), lcp, threads);
        lcp[n] = 0;
    };
    if (keepSuffixArray) {
        m_ownLcp.reset(new std::uint32_t[std::uint64_t{n} + 1]);
        gather(m_ownLcp.get());
        m_lcp = m_ownLcp.get();
        plcp.reset();
    }
    // The bytes that end a match are the smallest, so the rows of suffixes starting with one come
    // first; every other row belongs to the last text id starting at or before its position. Absent
    // (empty) texts share their start with the next one and are passed over.
    const CTextOfPosition textOf(m_starts, n);
    auto label = [&](auto* ids, auto none) {
        ForEachStretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
            for (std::uint32_t i = from; i < to; ++i)
                ids[i] =
                    i < cutRows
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
    if (progress != nullptr) progress->AddMilestone(std::uint64_t{n} * kLcpUnitsPerByte);
}

}  // namespace all_pairs
