// Difference cover modulo a power of two, with the lookup tables the difference-cover suffix
// sorter needs: a compact numbering of the sample positions (residue in the cover) and, for any
// two positions, a common shift below the period that lands both on sample positions.
//
// The period is a power of two so that every lookup is a shift, a mask and a table read. Callers
// guarantee the preconditions of the lookups (noted on each); nothing is checked there.
#ifndef VELMOR_SUFFIX_ARRAY_DIFFERENCE_COVER_HPP
#define VELMOR_SUFFIX_ARRAY_DIFFERENCE_COVER_HPP

#include <cstdint>
#include <vector>

#include "suffix_array/sa_index.hpp"

class difference_cover {
  public:
    // Largest supported period_log: the period must stay a positive 32-bit signed value.
    static constexpr unsigned max_period_log = 30;

    // Builds the cover of period 2^period_log and its tables. Throws std::logic_error above
    // max_period_log or if the cover fails to cover every difference.
    explicit difference_cover(unsigned period_log);

    // Number of positions in [0, m) whose residue lies in the cover.
    std::uint32_t sample_count(std::uint32_t m) const {
        return cover_size * (m >> period_log) + rank_below[m & period_mask];
    }

    // Index of sample position p among all sample positions in increasing order.
    // p's residue must lie in the cover.
    std::uint32_t sample_index(std::uint32_t p) const {
        return (p >> period_log) * cover_size + rank_below[p & period_mask];
    }

    // Shift d in [0, period) such that a + d and b + d both have residues in the cover.
    // Computed modulo 2^32, so any pair of 32-bit values is accepted.
    std::uint32_t delta(sa_index a, sa_index b) const {
        const std::uint32_t ua = static_cast<std::uint32_t>(a);
        const std::uint32_t ub = static_cast<std::uint32_t>(b);
        const std::uint32_t mask = static_cast<std::uint32_t>(period_mask);
        return (pair_base[(ub - ua) & mask] - ua) & mask;
    }

    std::uint32_t period_log;               // base-2 logarithm of the period v
    sa_index period_mask;                   // v - 1; a residue is x & period_mask
    std::uint32_t cover_size;               // number of residues in the cover
    std::vector<std::uint32_t> cover;       // cover[0..cover_size-1]: residues, ascending, from 0
    std::vector<std::uint32_t> rank_below;  // rank_below[0..v-1]: count of residues below r
    std::vector<std::uint32_t> pair_base;   // pair_base[0..v-1]: smallest x in the cover with
                                            // (x + k) mod v also in the cover
};

#endif
