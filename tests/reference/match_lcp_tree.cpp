// Kasai's linear LCP construction and the block-minimum scans of CLcpTree.
#include "reference/match_lcp_tree.hpp"

#include <algorithm>
#include <cstddef>

#include "parallel/parallel_for.hpp"
#include "parallel/thread_cap.hpp"

namespace {

// Chunks of the construction smaller than this are not worth a thread.
constexpr std::uint32_t kMinChunk = 1u << 16;

}  // namespace

// Builds bottom-up, each step reading the one before: the bytes and side table, the first tree
// level from both, then higher levels until one has at most 64 entries. For m = 10000 the levels
// hold 157 and 3 minima; for m <= 64 there are none and the scans use the bytes alone.
CLcpTree::CLcpTree(const unsigned char* text, std::uint32_t m, const std::int32_t* sa,
                   const std::int32_t* isa, unsigned threads)
    : m_bytes(m, 0) {
    // Kasai: the common prefix with the row above shrinks by at most one from suffix i to i + 1.
    // Each chunk of text positions starts from 0, so chunks run in parallel (each row is written
    // by the one position whose row it is).
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> wide(
        velmor::ChunkCount(0, m, threads, kMinChunk));
    // The chunk arguments must equal those given to ChunkCount above, since chunk indexes wide. A
    // list per chunk lets the threads append without a lock.
    velmor::ForEachChunk(0, m, threads, kMinChunk,
                         [&](std::uint32_t from, std::uint32_t to, std::uint32_t chunk) {
                             std::uint32_t h = 0;
                             for (std::uint32_t i = from; i < to; ++i) {
                                 const std::uint32_t r = static_cast<std::uint32_t>(isa[i]);
                                 // Row 0 has no row above, so its byte keeps the initial 0 and
                                 // nothing carries over to the next position.
                                 if (r == 0) {
                                     h = 0;
                                     continue;
                                 }
                                 const std::uint32_t k = static_cast<std::uint32_t>(sa[r - 1]);
                                 while (i + h < m && k + h < m && text[i + h] == text[k + h]) ++h;
                                 // A length of exactly 255 goes to the side table too, because
                                 // byte 255 means a lookup: 254 is stored as itself, 255 as the
                                 // mark plus (r, 255).
                                 if (h >= kWide) {
                                     m_bytes[r] = kWide;
                                     wide[chunk].emplace_back(r, h);
                                 } else {
                                     m_bytes[r] = static_cast<std::uint8_t>(h);
                                 }
                                 // In "banana", suffix 1 shares "ana" with the row above (h = 3),
                                 // so suffix 2 starts comparing at 2. The test keeps the unsigned
                                 // h from wrapping below 0.
                                 if (h > 0) --h;
                             }
                         });
    for (const auto& part : wide) m_wide.insert(m_wide.end(), part.begin(), part.end());
    // The parts arrive in text order. Both the binary search in Wide and the cursor w below need
    // row order.
    std::sort(m_wide.begin(), m_wide.end());

    m_levels.resize(1);
    if (m > kFanout) {
        // The first tree level from the exact values, the side table read in row order.
        std::vector<std::uint32_t> level((m + kFanout - 1) / kFanout, 0);
        // Never reset between groups: w moves on once per marked byte, which matches the side
        // table entry for entry.
        std::size_t w = 0;
        for (std::size_t g = 0; g < level.size(); ++g) {
            std::uint32_t low = ~0u;
            const std::size_t to = std::min<std::size_t>(m, (g + 1) * kFanout);
            for (std::size_t r = g * kFanout; r < to; ++r) {
                std::uint32_t v = m_bytes[r];
                if (v == kWide) v = m_wide[w++].second;
                low = std::min(low, v);
            }
            level[g] = low;
        }
        m_levels.push_back(std::move(level));
    }
    while (m_levels.size() > 1 && m_levels.back().size() > kFanout) {
        const std::vector<std::uint32_t>& below = m_levels.back();
        std::vector<std::uint32_t> above((below.size() + kFanout - 1) / kFanout);
        for (std::size_t g = 0; g < above.size(); ++g) {
            const std::size_t from = g * kFanout;
            const std::size_t to = std::min(below.size(), from + kFanout);
            above[g] = *std::min_element(below.begin() + from, below.begin() + to);
        }
        // Growing m_levels may move its vectors, so below must not be used after this; the loop
        // binds it anew.
        m_levels.push_back(std::move(above));
    }
}

// Valid only for a marked row. Rows are unique and stored lengths are at least 255, so searching
// for (r, 0) lands on the row's own pair.
std::uint32_t CLcpTree::Wide(std::uint32_t r) const {
    const auto at =
        std::lower_bound(m_wide.begin(), m_wide.end(), std::make_pair(r, std::uint32_t{0}));
    return at->second;
}

// Scans to the end of the current block, then goes on one level up at the entry for the next
// block. With m = 10000 and x = 70 it tries rows 70 to 127, then level 1 from entry 2, then level
// 2 from entry 1.
std::uint32_t CLcpTree::FirstBelow(std::uint32_t x, std::uint32_t d) const {
    std::size_t k = 0;
    std::size_t i = x;
    for (;;) {
        const std::size_t size = LevelSize(k);
        const std::size_t end = std::min(size, (i / kFanout + 1) * kFanout);
        for (; i < end; ++i) {
            if (BelowAt(k, i, d)) {
                // Descend: the first entry below d inside this block's subtree.
                while (k > 0) {
                    --k;
                    // The inner scan needs no bound: a minimum below d guarantees such an entry
                    // among its children.
                    i *= kFanout;
                    while (!BelowAt(k, i, d)) ++i;
                }
                return static_cast<std::uint32_t>(i);
            }
        }
        // The last block of a level has nothing to its right, so the search ends here. The top
        // level is a single block, so k never passes it.
        if (end == size) return static_cast<std::uint32_t>(m_bytes.size());
        i = end / kFanout;
        ++k;
    }
}

std::uint32_t CLcpTree::LastBelow(std::uint32_t x, std::uint32_t d) const {
    std::size_t k = 0;
    std::ptrdiff_t i = x;
    for (;;) {
        // The index is signed because the scan down from the first block ends at -1.
        const std::ptrdiff_t start = (i / kFanout) * kFanout;
        for (; i >= start; --i) {
            if (BelowAt(k, static_cast<std::size_t>(i), d)) {
                while (k > 0) {
                    --k;
                    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(LevelSize(k)) - 1;
                    // The last block may be short: with 157 entries, parent 2 would end at 191 and
                    // is cut to 156.
                    i = std::min(last, i * static_cast<std::ptrdiff_t>(kFanout) + kFanout - 1);
                    while (!BelowAt(k, static_cast<std::size_t>(i), d)) --i;
                }
                return static_cast<std::uint32_t>(i);
            }
        }
        if (start == 0) return 0;  // unreachable while Lcp(0) = 0 < d
        // Steps to the parent of the block on the left: from x = 200 the block starts at 192, and
        // entry 2 above covers 128 to 191.
        i = start / kFanout - 1;
        ++k;
    }
}

std::uint64_t CLcpTree::MemoryBytes() const {
    std::uint64_t bytes = m_bytes.capacity() + m_wide.capacity() * sizeof(m_wide[0]);
    for (const std::vector<std::uint32_t>& v : m_levels) bytes += v.capacity() * sizeof(v[0]);
    return bytes;
}
