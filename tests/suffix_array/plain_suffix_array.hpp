// The slow, obvious reference of the sorters' tests: suffix positions in plain sorted order.
#ifndef VELMOR_TESTS_SUFFIX_ARRAY_PLAIN_SUFFIX_ARRAY_HPP
#define VELMOR_TESTS_SUFFIX_ARRAY_PLAIN_SUFFIX_ARRAY_HPP

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

// The suffix array of text (a vector of bytes or of names), by comparing whole suffixes.
template <class Text>
std::vector<std::int32_t> plain_suffix_array(const Text& text) {
    std::vector<std::int32_t> sa(text.size());
    std::iota(sa.begin(), sa.end(), 0);
    std::sort(sa.begin(), sa.end(), [&](std::int32_t a, std::int32_t b) {
        return std::lexicographical_compare(text.begin() + a, text.end(), text.begin() + b,
                                            text.end());
    });
    return sa;
}

#endif
