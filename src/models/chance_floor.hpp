// The floor of anchors: the length beyond which exact matches are homologous rather than chance.
//
// A random match of A[i..] against m starting points of B reaches k letters with probability
// about 1 - exp(-m q^k) (q: the chance that two letters agree), so chance matches sit near
// K = ln m / ln(1/q). The floor is K plus a margin: a maximal match of that length arises by
// chance at a position with probability about q^margin.
#ifndef VELMOR_MODELS_CHANCE_FLOOR_HPP
#define VELMOR_MODELS_CHANCE_FLOOR_HPP

#include <array>
#include <cstdint>

namespace models {

// Letters beyond K that a match must have to be an anchor: q^4 is about 1/250 at q = 0.25.
constexpr double kFloorMargin = 4.0;

// Letter counts of a text over A, C, G, T (any other letters are ignored).
using Composition = std::array<std::uint64_t, 4>;

// Composition of bytes data[0..size-1], upper or lower case, U as T.
Composition CompositionOf(const unsigned char* data, std::uint64_t size);

// Chance that a letter drawn from a and one drawn from b agree: sum of the shares' products;
// 0.25 when either holds no letter.
double AgreementChance(const Composition& a, const Composition& b);

// K = ln m / ln(1/q): the typical length of the best chance match among m starting points.
double ChanceLength(std::uint64_t startingPoints, double q);

// The anchor floor: ceil(K + margin), at least 1. startingPoints: letters of B searched, both
// strands counted when both are.
std::uint32_t AnchorFloor(std::uint64_t startingPoints, double q, double margin = kFloorMargin);

// What chance gives for a pair: the floor its anchors were selected at, and the chance that two
// of its letters agree.
struct PairChance {
    std::uint32_t floor = 1;
    double agreement = 0.25;
};

}  // namespace models

#endif
