// Matching benchmark: CMatchIndex against the plain bisection over B's suffix array (restarted
// from the whole array at every position, every probe compared from the first character), on
// one random DNA pair per size and divergence.
//
// For each pair it reports the index setup time, the time per megabase of A of the bisection
// (on the leading positions of A that it measures in a few seconds; not at all on an identical
// A, where each position would take seconds), of the index on one thread and on every allowed CPU,
// in both modes, the index's bytes per byte of B and the peak resident set. Each pair runs in a
// child process so that its peak is its own (texts, suffix array, its construction and the index).
// usage: match_bench [SIZE...]   (sizes in bytes of B; default 100000 1000000 10000000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bisection_match.hpp"
#include "parallel/parallel_for.hpp"
#include "parallel/thread_cap.hpp"
#include "reference/match_index.hpp"
#include "reference/sorter/construct_suffix_array.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string RandomDna(std::size_t length, std::mt19937_64& rng) {
    static const char kBases[] = "ACGT";
    std::string s(length, 'A');
    for (char& c : s) c = kBases[rng() & 3];
    return s;
}

// Point changes, insertions and deletions, each at rate / 3 per position.
std::string Mutate(const std::string& s, double rate, std::mt19937_64& rng) {
    static const char kBases[] = "ACGT";
    std::bernoulli_distribution hit(rate);
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (char c : s) {
        if (!hit(rng)) {
            out += c;
            continue;
        }
        switch (rng() % 3) {
            case 0: {
                char d = c;
                while (d == c) d = kBases[rng() & 3];
                out += d;
                break;
            }
            case 1:
                out += c;
                out += kBases[rng() & 3];
                break;
            default:
                break;
        }
    }
    return out;
}

// The textbook matching over positions 0, 1, ... of A until the budget of seconds is spent or A
// ends. Returns the sum of the match lengths and sets count to the positions measured.
std::uint64_t BisectionTotal(const std::string& a, const std::string& b,
                             const std::vector<std::int32_t>& sa, double budget,
                             std::size_t& count) {
    const std::int64_t n = static_cast<std::int64_t>(a.size());
    const std::int64_t m = static_cast<std::int64_t>(b.size());
    std::uint64_t total = 0;
    const Clock::time_point start = Clock::now();
    std::int64_t p = 0;
    for (; p < n && ((p & 63) != 0 || SecondsSince(start) < budget); ++p) {
        total += velmor_test::BisectionMatch(a, n, b, m, sa, p);
    }
    count = static_cast<std::size_t>(p);
    return total;
}

// Best time of repeated runs of f, repeated until about a third of a second has passed.
template <class F>
double BestSeconds(F&& f) {
    double best = 1e300;
    const Clock::time_point start = Clock::now();
    do {
        const Clock::time_point t = Clock::now();
        f();
        best = std::min(best, SecondsSince(t));
    } while (SecondsSince(start) < 0.3);
    return best;
}

struct Divergence {
    const char* name;
    double rate;  // negative: an unrelated A
};

void RunPair(std::size_t size, const Divergence& div) {
    std::mt19937_64 rng(size * 31 + static_cast<std::uint64_t>(div.rate * 1e6 + 7));
    const std::string core = RandomDna(size - 1, rng);
    const std::string b = core + "#";
    const std::string a =
        (div.rate < 0 ? RandomDna(size - 1, rng) : Mutate(core, div.rate, rng)) + "#";
    const auto* ua = reinterpret_cast<const unsigned char*>(a.data());
    const auto* ub = reinterpret_cast<const unsigned char*>(b.data());
    const std::uint32_t n = static_cast<std::uint32_t>(a.size());
    const std::uint32_t m = static_cast<std::uint32_t>(b.size());

    std::vector<std::int32_t> sa(m);
    construct_suffix_array(b.begin(), b.end(), sa.begin(), sa.end());

    // Setup on one thread, then the index used below, built on every allowed CPU.
    Clock::time_point setupStart = Clock::now();
    { const CMatchIndex single(ub, m, sa.data(), 1); }
    const double setup1 = SecondsSince(setupStart);
    setupStart = Clock::now();
    const CMatchIndex index(ub, m, sa.data());
    const double setup = SecondsSince(setupStart);

    std::uint64_t total1 = 0, totalAll = 0, pieces1 = 0, piecesAll = 0;
    const unsigned cpus = velmor::AllowedCpuCount();
    const double fast1 = BestSeconds([&] { total1 = index.OverlappingTotal(ua, n, 1); });
    const double fastAll = BestSeconds([&] { totalAll = index.OverlappingTotal(ua, n, cpus); });
    const double pieces1s = BestSeconds([&] { pieces1 = index.NonOverlappingPieces(ua, n, 1); });
    const double piecesAlls =
        BestSeconds([&] { piecesAll = index.NonOverlappingPieces(ua, n, cpus); });

    // Peak of the pair itself: texts, suffix array and its construction, index, matching.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    // The bisection costs about k^2 log m per position for matches of length k: it runs on the
    // leading positions of A for a few seconds, and not at all on an identical A, whose matches
    // run to its end. The index must give the same total on those positions.
    std::size_t refPositions = 0;
    double refPerPos = 0;
    bool refAgrees = true;
    if (div.rate != 0) {
        const Clock::time_point t = Clock::now();
        const std::uint64_t refTotal = BisectionTotal(a, b, sa, 3.0, refPositions);
        refPerPos = SecondsSince(t) / refPositions;
        const std::vector<std::uint32_t> lengths = index.MatchLengths(ua, n);
        std::uint64_t fastTotal = 0;
        for (std::size_t p = 0; p < refPositions; ++p) fastTotal += lengths[p];
        refAgrees = fastTotal == refTotal;
    }

    const double msPerMbp = 1e9 / n;  // seconds for all of A -> milliseconds per megabase
    char ref[64] = "-";
    char speedup[32] = "-";
    if (refPositions > 0) {
        std::snprintf(ref, sizeof ref, "%.0f (%zu pos)", refPerPos * 1e9, refPositions);
        std::snprintf(speedup, sizeof speedup, "%.0f", refPerPos * n / fast1);
    }
    std::printf(
        "| %9zu | %-9s | %5.3f | %5.3f | %-20s | %8.1f | %8.1f | %7s | %8.1f | %8.1f | %5.2f | "
        "%6.1f | "
        "%8.2f | %s |\n",
        size, div.name, setup1, setup, ref, fast1 * msPerMbp, fastAll * msPerMbp, speedup,
        pieces1s * msPerMbp, piecesAlls * msPerMbp, static_cast<double>(index.MemoryBytes()) / m,
        usage.ru_maxrss / 1024.0, static_cast<double>(total1) / n,
        refAgrees && total1 == totalAll && pieces1 == piecesAll ? "yes" : "NO");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {100000, 1000000, 10000000};
    const Divergence divergences[] = {
        {"0%", 0}, {"0.1%", 0.001}, {"1%", 0.01}, {"10%", 0.1}, {"unrelated", -1}};

    std::printf(
        "CPUs allowed: %u. Times in ms per megabase of A (= ns per position); ref: the\n"
        "bisection, on the leading positions shown; speedup: ref / index on one thread;\n"
        "nonov: non-overlapping pieces; B/byte: index bytes per byte of B; peak: resident\n"
        "set of the pair's process before the bisection runs.\n\n",
        velmor::AllowedCpuCount());
    std::printf(
        "| size B    | diverg.   | setup s 1t | setup s all | ref ms/Mbp           | fast 1t  | "
        "fast all | speedup "
        "| nonov 1t | nonov all | B/byte | peak MiB | mean len | agree |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (std::size_t size : sizes) {
        for (const Divergence& div : divergences) {
            // A child per pair, so that the peak resident set is that pair's alone.
            const pid_t child = fork();
            if (child == 0) {
                RunPair(size, div);
                std::_Exit(0);
            }
            int status = 0;
            if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "match_bench: pair %zu %s failed\n", size, div.name);
                return 1;
            }
        }
    }
    return 0;
}
