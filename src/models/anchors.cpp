/*
 * Picks match starts out of an array of match lengths per position, either the maximal ones or a
 * fixed-step sample.
 */
#include "models/anchors.hpp"

namespace models {

std::vector<std::uint32_t> MaximalStarts(const std::uint32_t* lengths, std::uint32_t n,
                                         std::uint32_t floor) {
    std::vector<std::uint32_t> starts;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Lengths 7, 6, 5 are one match seen from successive positions, so only the 7 is kept.
        const bool extendsLeft = i > 0 && lengths[i - 1] == lengths[i] + 1;
        if (lengths[i] >= floor && !extendsLeft) starts.push_back(i);
    }
    return starts;
}

std::vector<std::uint32_t> SampledStarts(const std::uint32_t* lengths, std::uint32_t n,
                                         std::uint32_t floor, std::uint32_t step) {
    std::vector<std::uint32_t> starts;
    // A 64-bit index cannot wrap past n.
    for (std::uint64_t i = 0; i < n; i += step)
        if (lengths[i] >= floor) starts.push_back(static_cast<std::uint32_t>(i));
    return starts;
}

}  // namespace models
