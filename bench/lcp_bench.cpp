// LCP construction benchmark: the LCP array of each file given (read as raw bytes, a byte 0 ending
// every common prefix), by velmor::lcp_array and by the Phi method as the all-pairs index builds
// it today (stretches handed out by ForEachChunk), on one CPU and on all CPUs of the affinity
// mask; wall time, and whether the arrays are equal. The suffix array is built once beforehand.
// usage: lcp_bench FILE [FILE...]
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "parallel/parallel_for.hpp"
#include "parallel/thread_cap.hpp"
#include "suffix_array/induced_sort.hpp"
#include "suffix_array/lcp_array.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Today's LCP of the all-pairs index, for comparison: Phi, PLCP in place with an 8-byte
// comparison, then the gather, each over stretches of 2^18 positions.
constexpr std::uint32_t no_row = ~std::uint32_t{0};
constexpr std::uint32_t stretch = 1u << 18;

std::uint32_t agree_to_end(const unsigned char* s, std::uint32_t n, std::uint32_t x,
                           std::uint32_t y, std::uint32_t from) {
    std::uint32_t h = from;
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint32_t far = std::max(x, y);
    while (far + h + 8 <= n) {
        std::uint64_t u;
        std::uint64_t v;
        std::memcpy(&u, s + x + h, 8);
        std::memcpy(&v, s + y + h, 8);
        const std::uint64_t stop = (u ^ v) | ((u - ones) & ~u & highs);
        if (stop != 0) return h + static_cast<std::uint32_t>(__builtin_ctzll(stop)) / 8;
        h += 8;
    }
    while (far + h < n && s[x + h] == s[y + h] && s[x + h] != 0) ++h;
    return h;
}

void for_each_stretch(std::uint32_t n, unsigned threads,
                      const std::function<void(std::uint32_t, std::uint32_t)>& work) {
    const std::uint32_t stretches = (n + stretch - 1) / stretch;
    velmor::ForEachChunk(
        0, stretches, threads, 1, [&](std::uint32_t from, std::uint32_t to, std::uint32_t) {
            for (std::uint32_t k = from; k < to; ++k)
                work(k * stretch, static_cast<std::uint32_t>(
                                      std::min<std::uint64_t>(n, std::uint64_t{k + 1} * stretch)));
        });
}

void todays_lcp(const unsigned char* text, std::uint32_t n, const std::int32_t* sa,
                std::uint32_t* lcp, unsigned threads) {
    std::unique_ptr<std::uint32_t[]> plcp(new std::uint32_t[n]);
    for_each_stretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i < to; ++i)
            plcp[static_cast<std::uint32_t>(sa[i])] =
                i == 0 ? no_row : static_cast<std::uint32_t>(sa[i - 1]);
    });
    for_each_stretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
        std::uint32_t h = 0;
        for (std::uint32_t p = from; p < to; ++p) {
            const std::uint32_t above = plcp[p];
            if (above == no_row) {
                plcp[p] = h = 0;
                continue;
            }
            h = agree_to_end(text, n, p, above, h);
            plcp[p] = h;
            if (h > 0) --h;
        }
    });
    for_each_stretch(n, threads, [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i < to; ++i) lcp[i] = plcp[static_cast<std::uint32_t>(sa[i])];
    });
}

bool bench_file(const char* file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "lcp_bench: cannot read %s\n", file);
        return false;
    }
    const std::vector<unsigned char> text((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const std::uint32_t n = static_cast<std::uint32_t>(text.size());
    const unsigned cpus = velmor::AllowedCpuCount();
    std::printf("%s: %u bytes\n", file, n);
    std::vector<std::int32_t> sa(n);
    velmor::induced_suffix_array(text.data(), n, sa.data(), cpus);
    std::vector<std::uint32_t> ours(n);
    std::vector<std::uint32_t> today(n);
    bool ok = true;
    // Three alternating rounds, the median of each: the machine may be shared.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (const unsigned threads : {1u, cpus}) {
        std::vector<double> ours_seconds;
        std::vector<double> today_seconds;
        for (int round = 0; round < 3; ++round) {
            auto start = std::chrono::steady_clock::now();
            velmor::lcp_array(text.data(), n, sa.data(), ours.data(), threads);
            ours_seconds.push_back(seconds_since(start));
            start = std::chrono::steady_clock::now();
            todays_lcp(text.data(), n, sa.data(), today.data(), threads);
            today_seconds.push_back(seconds_since(start));
        }
        const bool equal = ours == today;
        std::printf(
            "  %2u threads: lcp_array %.3f s, today's Phi %.3f s (medians of 3), ratio %.2f, "
            "arrays %s\n",
            threads, median(ours_seconds), median(today_seconds),
            median(ours_seconds) / median(today_seconds), equal ? "equal" : "DIFFER");
        ok = ok && equal;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lcp_bench FILE [FILE...]\n");
        return 1;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) ok = bench_file(argv[i]) && ok;
    return ok ? 0 : 1;
}
