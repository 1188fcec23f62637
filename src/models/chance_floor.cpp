/*
 * Turns the letter counts of two texts into the chance that two letters agree, and that chance
 * with the number of starting points into the shortest match kept as an anchor.
 */
#include "models/chance_floor.hpp"

#include <algorithm>
#include <cmath>

namespace models {

Composition CompositionOf(const unsigned char* data, std::uint64_t size) {
    Composition counts{};
    for (std::uint64_t i = 0; i < size; ++i) {
        // Setting bit 0x20 folds upper case into lower; "#" already has it and falls through to
        // the default.
        switch (data[i] | 0x20) {
            case 'a':
                ++counts[0];
                break;
            case 'c':
                ++counts[1];
                break;
            case 'g':
                ++counts[2];
                break;
            case 't':
            case 'u':
                ++counts[3];
                break;
            default:
                break;
        }
    }
    return counts;
}

double AgreementChance(const Composition& a, const Composition& b) {
    const double na = static_cast<double>(a[0] + a[1] + a[2] + a[3]);
    const double nb = static_cast<double>(b[0] + b[1] + b[2] + b[3]);
    if (na == 0 || nb == 0) return 0.25;
    double q = 0;
    for (int x = 0; x < 4; ++x) q += (a[x] / na) * (b[x] / nb);
    return q;
}

double ChanceLength(std::uint64_t startingPoints, double q) {
    // Keeps the division below from a zero logarithm at q = 1.
    if (startingPoints < 2 || q <= 0 || q >= 1) return 0;
    return std::log(static_cast<double>(startingPoints)) / std::log(1 / q);
}

std::uint32_t AnchorFloor(std::uint64_t startingPoints, double q, double margin) {
    // A million starting points at q = 0.25 give K of about 9.97, so margin 4 makes the floor 14.
    const double floor = std::ceil(ChanceLength(startingPoints, q) + margin);
    return static_cast<std::uint32_t>(std::max(1.0, floor));
}

}  // namespace models
