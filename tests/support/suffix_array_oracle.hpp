// The slowest obvious suffix array, the yardstick of every test of suffix sorting and of the
// suffix array file: the suffix positions sorted by plain lexicographic comparison of the suffixes
// (bytes compared unsigned, a proper prefix first).
#ifndef VELMOR_TESTS_SUFFIX_ARRAY_ORACLE_HPP
#define VELMOR_TESTS_SUFFIX_ARRAY_ORACLE_HPP

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace velmor_test {

// text: any container of bytes (std::string, std::vector<unsigned char>, ...).
template <class Bytes>
std::vector<std::int32_t> ReferenceSuffixArray(const Bytes& text) {
    std::vector<std::int32_t> sa(text.size());
    std::iota(sa.begin(), sa.end(), 0);
    std::sort(sa.begin(), sa.end(), [&](std::int32_t a, std::int32_t b) {
        return std::lexicographical_compare(
            text.begin() + a, text.end(), text.begin() + b, text.end(), [](auto x, auto y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    return sa;
}

// The bytes of a suffix array file of entries: little-endian 32-bit records, no header.
inline std::string SuffixArrayRecords(const std::vector<std::int32_t>& entries) {
    std::string bytes;
    for (const std::int32_t entry : entries) {
        const auto value = static_cast<std::uint32_t>(entry);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(value >> shift & 0xff));
    }
    return bytes;
}

}  // namespace velmor_test

#endif
