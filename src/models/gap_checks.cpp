/*
 * Compares two texts letter by letter along a diagonal, position x of a against x + diagonal of b,
 * and judges from the differing letters whether the pairing can be believed. HoldsUnrelatedWindow
 * slides a window and puts each full one to Unrelated, which is arithmetic on counts alone.
 * OutOfRegister and HoldsUnrelatedWindow read the given diagonal without bounds checks and rely on
 * the caller's range, while InRegister checks each position itself. No state is kept between
 * calls.
 */
#include "models/gap_checks.hpp"

#include <cmath>
#include <vector>

namespace models {

bool OutOfRegister(const Text& a, const Text& b, std::uint64_t from, std::uint64_t to,
                   std::int64_t diagonal) {
    // A shorter gap has no room for the run searched for below. The difference is unsigned, so
    // from must not exceed to.
    if (to - from < kShiftRun) return false;
    // Only a dense window is worth the search aside; the window's mismatches as a bit mask.
    bool dense = false;
    std::uint32_t window = 0;
    std::uint32_t count = 0;  // the bits set in window, kept as it slides
    const std::uint32_t mask = (1u << kDenseWindow) - 1;
    for (std::uint64_t x = from; x < to && !dense; ++x) {
        const unsigned char ax = a.data[x];
        const unsigned char bx = b.data[static_cast<std::int64_t>(x) + diagonal];
        const std::uint32_t differs = ax != kSeparator && bx != kSeparator && ax != bx;
        // The bit about to leave the window is taken off before the shift drops it. A difference
        // of -1 wraps around, and the unsigned addition still lowers count by one. Letters not yet
        // seen count as equal, as do separators, so nine differing letters are needed even at the
        // start.
        count += differs - ((window >> (kDenseWindow - 1)) & 1);
        window = (window << 1 | differs) & mask;
        dense = Dense(count);
    }
    if (!dense) return false;
    for (std::int64_t shift = -kShiftReach; shift <= kShiftReach; ++shift) {
        if (shift == 0) continue;
        std::uint32_t run = 0;
        for (std::uint64_t x = from; x < to; ++x) {
            const std::int64_t y = static_cast<std::int64_t>(x) + diagonal + shift;
            // A shifted position can fall outside b even when the gap itself does not, so the
            // bounds are tested before b is read. A separator in b needs no test, as it cannot
            // equal a letter of a.
            const bool equal = y >= 0 && y < std::int64_t{b.size} && a.data[x] != kSeparator &&
                               a.data[x] == b.data[y];
            run = equal ? run + 1 : 0;
            if (run >= kShiftRun) return true;
        }
    }
    return false;
}

bool InRegister(const Text& a, const Text& b, std::uint64_t from, std::int64_t diagonal) {
    std::uint32_t differing = 0;
    for (std::uint64_t x = from; x < from + kEndWindow; ++x) {
        const std::int64_t y = static_cast<std::int64_t>(x) + diagonal;
        // A window cut short is refused, not judged on fewer letters.
        if (x >= a.size || y < 0 || y >= std::int64_t{b.size}) return false;
        if (a.data[x] == kSeparator || b.data[y] == kSeparator) return false;
        differing += a.data[x] != b.data[y];
    }
    // Of 24 letters 11 may differ; 12 are too many.
    return 2 * differing < kEndWindow;
}

bool Unrelated(std::uint64_t letters, std::uint64_t mismatches, double agreement) {
    if (letters < kUnrelatedGap) return false;
    const double n = static_cast<double>(letters);
    const double differ = 1 - agreement;
    // The margin shrinks as letters grow. At agreement 0.25, 64 letters need 40 mismatches, 1024
    // letters need 734.
    return static_cast<double>(mismatches) >
           n * (differ - kUnrelatedSigmas * std::sqrt(differ * agreement / n));
}

bool HoldsUnrelatedWindow(const Text& a, const Text& b, std::uint64_t from, std::uint64_t to,
                          std::int64_t diagonal, double agreement) {
    // Such a gap could hold at most one full window, the gap itself.
    if (to - from <= kUnrelatedWindow) return false;
    // The compared letters' mismatches in order, in a ring of the last window's.
    std::vector<std::uint8_t> ring(kUnrelatedWindow, 0);
    std::uint64_t compared = 0;
    std::uint32_t differing = 0;
    for (std::uint64_t x = from; x < to; ++x) {
        const unsigned char ax = a.data[x];
        const unsigned char bx = b.data[static_cast<std::int64_t>(x) + diagonal];
        if (ax == kSeparator || bx == kSeparator) continue;
        // The index moves with compared letters, not positions, so a window reaches across
        // separators. Once the ring is full, the slot holds the letter compared kUnrelatedWindow
        // earlier, which must be subtracted before it is overwritten; until then it holds 0.
        std::uint8_t& slot = ring[compared % kUnrelatedWindow];
        differing -= slot;
        slot = ax != bx;
        differing += slot;
        if (++compared >= kUnrelatedWindow && Unrelated(kUnrelatedWindow, differing, agreement))
            return true;
    }
    return false;
}

}  // namespace models
