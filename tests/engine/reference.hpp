// Slow, obvious references for the engine tests: suffix sorting by std::sort and match lengths
// by substring search, plus the clean-file fixtures the calculators load.
#ifndef VELMOR_TESTS_ENGINE_REFERENCE_HPP
#define VELMOR_TESTS_ENGINE_REFERENCE_HPP

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "run_velmor.hpp"

namespace engine_test {

// Suffix array by plain comparison sort of the suffixes (unsigned bytes, prefix first).
inline std::vector<std::int32_t> ReferenceSuffixArray(const std::string& text) {
    std::vector<std::int32_t> sa(text.size());
    std::iota(sa.begin(), sa.end(), 0);
    std::sort(sa.begin(), sa.end(), [&](std::int32_t a, std::int32_t b) {
        return std::lexicographical_compare(
            text.begin() + a, text.end(), text.begin() + b, text.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    return sa;
}

// The suffix array file bytes of text: little-endian 32-bit entries.
inline std::string SuffixArrayFile(const std::string& text) {
    std::string bytes;
    for (std::int32_t entry : ReferenceSuffixArray(text)) {
        const auto value = static_cast<std::uint32_t>(entry);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(value >> shift));
    }
    return bytes;
}

// Longest prefix of a[p..] free of "#" that occurs in b.
inline std::uint32_t ReferenceMatch(const std::string& a, std::size_t p, const std::string& b) {
    std::size_t k = 0;
    while (p + k < a.size() && a[p + k] != '#' && b.find(a.substr(p, k + 1)) != std::string::npos)
        ++k;
    return static_cast<std::uint32_t>(k);
}

// Sum of match lengths over all positions of a.
inline std::uint64_t ReferenceOverlapTotal(const std::string& a, const std::string& b) {
    std::uint64_t total = 0;
    for (std::size_t p = 0; p < a.size(); ++p) total += ReferenceMatch(a, p, b);
    return total;
}

// Number of greedy pieces of a, the end position included.
inline std::uint64_t ReferencePieces(const std::string& a, const std::string& b) {
    std::uint64_t pieces = 0;
    for (std::size_t p = 0; p <= a.size(); ++pieces) {
        const std::uint32_t k = ReferenceMatch(a, p, b);
        p += k > 0 ? k : 1;
    }
    return pieces;
}

// ACS length and distance from the totals above, as the measurement defines them.
inline double ReferenceAcs(const std::string& a, const std::string& b, bool noOverlap) {
    if (a.empty()) return 0.0;
    const double n = static_cast<double>(a.size());
    return noOverlap ? n / static_cast<double>(ReferencePieces(a, b))
                     : static_cast<double>(ReferenceOverlapTotal(a, b)) / n;
}

inline double ReferenceDistance(const std::string& a, const std::string& b, bool noOverlap) {
    const double acs = ReferenceAcs(a, b, noOverlap);
    if (acs == 0.0 || b.empty()) return 0.0;
    return (std::log10(static_cast<double>(b.size())) / std::log10(2.0)) / acs;
}

// An options record with every option absent.
inline gengetopt_args_info NoOptions() {
    gengetopt_args_info options{};
    return options;
}

// Writes name.cln holding text and, when withArray, its suffix array file name.cln.array.
inline void WritePrepared(const velmor_test::TempDir& dir, const std::string& name,
                          const std::string& text, bool withArray = true) {
    dir.write(name + ".cln", text);
    if (withArray) dir.write(name + ".cln.array", SuffixArrayFile(text));
}

}  // namespace engine_test

#endif
