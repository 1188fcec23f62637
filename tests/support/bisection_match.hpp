// The textbook matching, shared by the tests and the matching benchmark as the slow, obvious
// yardstick: each extension step bisects the interval left by the previous one, and each probe
// compares again from the first character.
#ifndef VELMOR_TESTS_BISECTION_MATCH_HPP
#define VELMOR_TESTS_BISECTION_MATCH_HPP

#include <cstdint>

namespace velmor_test {

// Match length at position p of a[0..n-1] against b[0..m-1] with suffix array sa: the longest
// prefix of a[p..] without "#", within a, that occurs in b.
template <class TextA, class TextB, class SuffixArray>
std::uint32_t BisectionMatch(const TextA& a, std::int64_t n, const TextB& b, std::int64_t m,
                             const SuffixArray& sa, std::int64_t p) {
    std::int64_t lo = 0, hi = m - 1, k = 0;
    for (;;) {
        if (p + k == n || a[p + k] == '#') break;
        std::int64_t l = lo, h = hi;
        bool found = false;
        while (l <= h) {
            const std::int64_t mid = (l + h) / 2;
            int order = 0;  // A's side against the probed suffix
            for (std::int64_t t = 0; t <= k && order == 0; ++t) {
                if (sa[mid] + t == m) {
                    order = 1;
                } else {
                    const unsigned char x = a[p + t], y = b[sa[mid] + t];
                    order = x < y ? -1 : x > y ? 1 : 0;
                }
            }
            if (order < 0) {
                h = mid - 1;
            } else if (order > 0) {
                l = mid + 1;
            } else {
                found = true;
                break;
            }
        }
        if (!found) break;
        lo = l;
        hi = h;
        ++k;
    }
    return static_cast<std::uint32_t>(k);
}

}  // namespace velmor_test

#endif
