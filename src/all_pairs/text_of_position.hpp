// The text id of a position of a joined text, from the starts of its texts in O(1) for all but
// the blocks of positions where texts start: a table of the id at the start of every block,
// searched between two neighbouring entries only when they differ.
#ifndef VELMOR_ALL_PAIRS_TEXT_OF_POSITION_HPP
#define VELMOR_ALL_PAIRS_TEXT_OF_POSITION_HPP

#include <algorithm>
#include <cstdint>
#include <vector>

namespace all_pairs {

class CTextOfPosition {
  public:
    // starts: ascending, the first 0; n: the joined text's length. Empty texts share their start
    // with the next one and are passed over.
    CTextOfPosition(const std::vector<std::uint32_t>& starts, std::uint32_t n)
        : m_starts(starts), m_first((std::uint64_t{n} >> kShift) + 2) {
        for (std::size_t b = 0; b < m_first.size(); ++b)
            m_first[b] = Search(
                0, static_cast<std::uint32_t>(starts.size()),
                static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{b} << kShift, n)));
    }
    // The last id whose start is at most p.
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

}  // namespace all_pairs

#endif
