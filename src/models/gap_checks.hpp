// Tests of the gap between two anchors on one diagonal: whether its letters are in register
// and related at all, before its mismatches are counted as substitutions.
#ifndef VELMOR_MODELS_GAP_CHECKS_HPP
#define VELMOR_MODELS_GAP_CHECKS_HPP

#include <cstdint>

#include "models/anchors.hpp"

namespace models {

// The out-of-register test: windows of kDenseWindow letters with at least 3/4 of them
// differing (as many as unrelated letters give; a substitution process below saturation
// rarely does) are searched on the diagonals up to kShiftReach aside for kShiftRun equal
// letters, which chance gives about once in 4^kShiftRun letters of a diagonal.
constexpr std::uint32_t kDenseWindow = 12;
// Whether a window with that many differing letters is dense.
constexpr bool Dense(std::uint32_t differing) { return 4 * differing >= 3 * kDenseWindow; }
constexpr std::int64_t kShiftReach = 8;
constexpr std::uint32_t kShiftRun = 12;
// Gaps of at least kUnrelatedGap compared letters are tested for unrelated letters, with a
// margin of kUnrelatedSigmas binomial errors; a longer gap in every window of kUnrelatedWindow
// compared letters too, since homologous letters at its ends would hide an unrelated stretch
// between them (a foreign block of 10 kb between two anchors of a chain).
constexpr std::uint64_t kUnrelatedGap = 64;
constexpr double kUnrelatedSigmas = 2.5;
constexpr std::uint32_t kUnrelatedWindow = 1024;

// Whether the gap a[from, to) against b[from + diagonal, to + diagonal) holds letters out of
// register: an insertion and a deletion of one length between the anchors, so that a dense
// window of mismatches on the diagonal is matched on a diagonal close by. The positions must
// lie within both texts.
bool OutOfRegister(const Text& a, const Text& b, std::uint64_t from, std::uint64_t to,
                   std::int64_t diagonal);

// Letters after the end of a chain's last anchor that tell whether the diagonal goes on in
// register (the letter that ended the match is then a substitution) or not (a break: an
// indel, a rearrangement): in register when fewer than half of them differ, which unrelated
// letters do with a chance of 1/2000 and homologous ones at p = 0.3 of 1/100.
constexpr std::uint32_t kEndWindow = 24;

// Whether a[from, from + kEndWindow) goes on in register with b on the diagonal; false when
// the window meets a "#" or the end of either text.
bool InRegister(const Text& a, const Text& b, std::uint64_t from, std::int64_t diagonal);

// Whether `letters` compared letters with `mismatches` differing differ as much as unrelated
// letters do (1 - agreement of them, agreement the chance that two letters of the pair agree,
// less the margin): a stretch replaced by another of the same length (an inversion, an inserted
// element), which no substitution process below saturation gives over a long gap. Unrelated
// letters of a genome of 40 % GC differ at 0.74, not 3/4.
bool Unrelated(std::uint64_t letters, std::uint64_t mismatches, double agreement);

// Whether the gap a[from, to) against b[from + diagonal, to + diagonal) holds a window of
// kUnrelatedWindow compared letters that Unrelated finds unrelated. The positions must lie
// within both texts.
bool HoldsUnrelatedWindow(const Text& a, const Text& b, std::uint64_t from, std::uint64_t to,
                          std::int64_t diagonal, double agreement);

}  // namespace models

#endif
