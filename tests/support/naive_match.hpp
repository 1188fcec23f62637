// The slowest obvious match lengths, shared by the matching tests as their yardstick: at every
// position of A, grow the prefix while std::search still finds it in B.
#ifndef VELMOR_TESTS_NAIVE_MATCH_HPP
#define VELMOR_TESTS_NAIVE_MATCH_HPP

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmor_test {

// Longest prefix of a[p..] without "#", within a, that occurs in b, at every position p.
inline std::vector<std::uint32_t> NaiveLengths(const std::string& a, const std::string& b) {
    std::vector<std::uint32_t> out(a.size());
    for (std::size_t p = 0; p < a.size(); ++p) {
        std::size_t k = 0;
        while (p + k < a.size() && a[p + k] != '#' &&
               std::search(b.begin(), b.end(), a.begin() + p, a.begin() + p + k + 1) != b.end())
            ++k;
        out[p] = static_cast<std::uint32_t>(k);
    }
    return out;
}

}  // namespace velmor_test

#endif
