// Building the joined text, its suffix array (our own induced sorter), the LCP by the Phi method,
// and the text of every row.
#include "all_pairs/generalized_index.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "parallel/parallel_for.hpp"
#include "sequences/clean_text.hpp"
#include "suffix_array/induced_sort.hpp"
#include "suffix_array/lcp_array.hpp"
#include "suffix_array/sa_index.hpp"

namespace all_pairs {
namespace {

constexpr unsigned char kEnd = 0;  // ends a text and every match in S
// Stretches of work handed to one thread.
constexpr std::uint32_t kStretch = 1u << 18;

unsigned char Joined(unsigned char b) {
    if (b == velmor::kSeparator) return kEnd;
    return b < velmor::kSeparator ? static_cast<unsigned char>(b + 1) : b;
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
    // The induced sorter gives the one suffix array of S, as any sorter would; its progress
    // is counted when it ends.
    velmor::induced_suffix_array(s.data(), n, m_sa.get(), threads);
    if (progress != nullptr) progress->AddMilestone(std::uint64_t{n} * kSortUnitsPerByte);

    // The LCP of each text position with the suffix just above it (PLCP) needs the text; the
    // gather into row order does not.
    std::unique_ptr<std::uint32_t[]> plcp = velmor::permuted_lcp(s.data(), n, m_sa.get(), threads);
    // Nothing below reads the text: its bytes go before the LCP is gathered.
    std::vector<unsigned char>().swap(s);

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
    if (progress != nullptr) progress->AddMilestone(std::uint64_t{n} * kLcpUnitsPerByte);
}

}  // namespace all_pairs
