// Construction of difference covers: stored minimal covers for small periods, the Colbourn-Ling
// construction above them, and the two lookup tables derived from the cover.
#include "reference/sorter/difference_cover.hpp"

#include <sstream>
#include <stdexcept>

#include "suffix_array/sa_index.hpp"

namespace {

// Builds the tables that let a position pair be shifted onto sample positions by lookup alone. The
// constructor picks a stored residue list or generates one, then derives rank_below and pair_base
// from it. The final scan of pair_base proves that every difference modulo the period is covered,
// whichever source the residues came from.
const std::uint32_t cover0[] = {0};
const std::uint32_t cover1[] = {0, 1};
const std::uint32_t cover2[] = {0, 1, 2};
const std::uint32_t cover3[] = {0, 1, 2, 4};
const std::uint32_t cover4[] = {0, 1, 2, 5, 8};
const std::uint32_t cover5[] = {0, 1, 2, 3, 7, 11, 19};
const std::uint32_t cover6[] = {0, 1, 2, 5, 14, 16, 34, 42, 59};
const std::uint32_t cover7[] = {0, 1, 3, 7, 17, 40, 55, 64, 75, 85, 104, 109, 117};
const std::uint32_t cover8[] = {0,  1,  3,   7,   12,  20,  30,  44,  65,  80,
                                89, 96, 114, 122, 128, 150, 196, 197, 201, 219};

const std::uint32_t coversizes[] = {1, 2, 3, 4, 5, 7, 9, 13, 20};
const std::uint32_t* const covers[] = {cover0, cover1, cover2, cover3, cover4,
                                       cover5, cover6, cover7, cover8};

constexpr unsigned largest_stored_log = 8;

// Colbourn-Ling cover of 6r + 4 residues for period v: the steps between consecutive residues.
std::vector<std::uint32_t> colbourn_ling_cover(std::uint32_t v) {
    // Smallest r whose bound reaches v: for v = 512, r = 3 gives 337 and r = 4 gives 541, so the
    // cover has 28 residues.
    std::uint64_t r = 0;
    while (24 * r * r + 36 * r + 13 < v) ++r;
    std::vector<std::uint32_t> cover(6 * r + 4);
    auto out = cover.begin();
    auto fill = [&](std::uint64_t count, std::uint64_t step) {
        for (std::uint64_t i = 0; i < count && out != cover.end(); ++i) {
            *out++ = static_cast<std::uint32_t>(step);
        }
    };
    fill(1, 0);
    fill(r, 1);
    fill(1, r + 1);
    fill(r, 2 * r + 1);
    fill(2 * r + 1, 4 * r + 3);
    fill(r + 1, 2 * r + 2);
    fill(r, 1);
    if (out != cover.end()) throw std::logic_error("error in the Coulbourn-Ling algorithm");
    // Running sums turn steps into residues; the leading step 0 makes the first residue 0.
    for (std::size_t i = 1; i < cover.size(); ++i) cover[i] += cover[i - 1];
    return cover;
}

}  // namespace

difference_cover::difference_cover(unsigned log2_period)
    : period_log(log2_period), period_mask(0), cover_size(0) {
    // Must precede the shift below, which is undefined for a count of 32 or more.
    if (log2_period > max_period_log) {
        std::ostringstream message;
        message << "difference_cover: period_log " << log2_period
                << " is above the largest supported " << max_period_log;
        throw std::logic_error(message.str());
    }
    const std::uint32_t v = std::uint32_t{1} << log2_period;
    period_mask = static_cast<sa_index>(v - 1);
    rank_below.assign(v, 0);
    // v marks an unset entry, since real residues are below v.
    pair_base.assign(v, v);

    if (log2_period <= largest_stored_log) {
        cover.assign(covers[log2_period], covers[log2_period] + coversizes[log2_period]);
    } else {
        cover = colbourn_ling_cover(v);
    }
    cover_size = static_cast<std::uint32_t>(cover.size());

    std::uint32_t i = 0;
    for (std::uint32_t j = 0; j < v; ++j) {
        rank_below[j] = i;
        // Advancing after the store keeps the count strict: for period 32, rank_below[7] is 4 and
        // rank_below[8] is 5.
        if (i < cover_size && j >= cover[i]) ++i;
    }

    // k runs downward so that each entry ends with the smallest base residue.
    const std::uint32_t mask = v - 1;
    for (std::uint32_t k = cover_size; k-- > 0;) {
        for (std::uint32_t l = 0; l < cover_size; ++l) {
            // Unsigned wraparound plus the mask gives the difference modulo v, even when cover[l]
            // < cover[k]. For period 32, difference 4 is first stored with base 7 (11 - 7), then
            // overwritten with 3 (7 - 3).
            pair_base[(cover[l] - cover[k]) & mask] = cover[k];
        }
    }
    for (std::uint32_t entry : pair_base) {
        if (entry == v) throw std::logic_error("bad difference cover");
    }
}
