// CMatchIndex against two slow references: naive substring search and the plain bisection over
// B's suffix array that restarts from the whole array at every position. Random pairs are built
// to hit the index's shortcuts: related copies, repeats, "#" runs, windows cut inside a match.
#include "reference/match_index.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bisection_match.hpp"
#include "match_oracles.hpp"
#include "parallel/parallel_for.hpp"
#include "parallel/thread_cap.hpp"

namespace {

using Bytes = std::string;
using engine_test::NaiveLengths;

std::uint32_t Seed() { return engine_test::TestSeed(); }

const unsigned char* U(const Bytes& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::vector<std::int32_t> SortedSuffixes(const Bytes& b) {
    return velmor_test::ReferenceSuffixArray(b);
}

// The textbook bisection: each extension step bisects the interval left by the previous one,
// each probe comparing again from the first character.
std::vector<std::uint32_t> BisectionLengths(const Bytes& a, const Bytes& b,
                                            const std::vector<std::int32_t>& sa) {
    const std::int64_t n = static_cast<std::int64_t>(a.size());
    const std::int64_t m = static_cast<std::int64_t>(b.size());
    std::vector<std::uint32_t> out(a.size());
    for (std::int64_t p = 0; p < n; ++p) out[p] = velmor_test::BisectionMatch(a, n, b, m, sa, p);
    return out;
}

std::uint64_t Pieces(const std::vector<std::uint32_t>& lengths) {
    std::uint64_t pieces = 0;
    for (std::size_t p = 0; p <= lengths.size(); ++pieces) {
        const std::uint32_t k = p < lengths.size() ? lengths[p] : 0;
        p += k > 0 ? k : 1;
    }
    return pieces;
}

// Checks every answer of the index on (a, b) against the given per-position lengths.
void ExpectIndexGives(const Bytes& a, const Bytes& b, const std::vector<std::uint32_t>& expected) {
    const std::vector<std::int32_t> sa = SortedSuffixes(b);
    CMatchIndex index(U(b), static_cast<std::uint32_t>(b.size()), sa.data());
    const std::uint64_t total = std::accumulate(expected.begin(), expected.end(), std::uint64_t{0});
    const std::uint64_t pieces = Pieces(expected);
    struct Split {
        unsigned threads;
        std::uint32_t minChunk, pieceBlock, minStream;
    };
    // Tiny chunks, blocks and streams make every thread count cut A in many places.
    const Split splits[] = {{1, 1u << 16, 1u << 24, 2048},
                            {0, 1u << 16, 1u << 24, 2048},
                            {1, 1u << 16, 1u << 24, 1},
                            {2, 5, 7, 1},
                            {3, 1, 1, 1},
                            {8, 37, 1000, 3}};
    for (const Split& s : splits) {
        SCOPED_TRACE("threads " + std::to_string(s.threads) + " chunk " +
                     std::to_string(s.minChunk) + " block " + std::to_string(s.pieceBlock) +
                     " stream " + std::to_string(s.minStream));
        index.SetSplit(s.minChunk, s.pieceBlock, s.minStream);
        ASSERT_EQ(index.MatchLengths(U(a), static_cast<std::uint32_t>(a.size())), expected);
        EXPECT_EQ(index.OverlappingTotal(U(a), static_cast<std::uint32_t>(a.size()), s.threads),
                  total);
        EXPECT_EQ(index.NonOverlappingPieces(U(a), static_cast<std::uint32_t>(a.size()), s.threads),
                  pieces);
    }
}

TEST(MatchIndex, HandPickedCases) {
    struct Case {
        const char* a;
        const char* b;
        std::vector<std::uint32_t> lengths;
    };
    const Case cases[] = {
        {"#ACGT#", "#ACG#", {0, 3, 2, 1, 0, 0}},  // "T" nowhere in B; 5 pieces
        {"", "ACGT", {}},
        {"ACG#T", "", {0, 0, 0, 0, 0}},
        {"", "", {}},
        {"ACGT", "ACGT", {4, 3, 2, 1}},       // matches run to the end of A
        {"AC#GT", "AC#GT", {2, 1, 0, 2, 1}},  // never across "#", on either side
        {"ACAC", "CA#AC", {2, 2, 2, 1}},
        {"\xff\x01\xff", "\x01\xff", {1, 2, 1}},  // bytes above 127 order as unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("A=") + c.a + " B=" + c.b);
        ExpectIndexGives(c.a, c.b, c.lengths);
    }
}

TEST(MatchIndex, PiecesOfTheSeparatorExample) {
    const Bytes a = "#ACGT#", b = "#ACG#";
    const std::vector<std::int32_t> sa = SortedSuffixes(b);
    EXPECT_EQ(sa, (std::vector<std::int32_t>{4, 0, 1, 2, 3}));
    CMatchIndex index(U(b), 5, sa.data());
    EXPECT_EQ(index.OverlappingTotal(U(a), 6), 6u);
    EXPECT_EQ(index.NonOverlappingPieces(U(a), 6), 5u);
    EXPECT_EQ(index.NonOverlappingPieces(U(a), 0), 1u);  // only the end piece
}

class RandomTexts {
  public:
    explicit RandomTexts(std::uint32_t seed) : m_rng(seed) {}

    std::size_t Below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_rng);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

    // alphabet "" means every byte value, "#" included.
    Bytes Text(std::size_t length, const std::string& alphabet) {
        Bytes s(length, 0);
        for (char& c : s)
            c = alphabet.empty() ? static_cast<char>(Below(256)) : alphabet[Below(alphabet.size())];
        return s;
    }
    // Point changes, insertions and deletions, each at rate / 3 per position.
    Bytes Mutate(const Bytes& s, double rate, const std::string& alphabet) {
        Bytes out;
        for (char c : s) {
            if (!Chance(rate)) {
                out += c;
                continue;
            }
            switch (Below(3)) {
                case 0:
                    out += Text(1, alphabet);
                    break;
                case 1:
                    out += c;
                    out += Text(1, alphabet);
                    break;
                default:
                    break;
            }
        }
        return out;
    }
    // Records joined by single "#" or runs of them, with a "#" at either end or not.
    Bytes Records(std::size_t length, const std::string& alphabet) {
        Bytes s = Chance(0.5) ? "#" : "";
        while (s.size() < length)
            s += Text(1 + Below(40), alphabet) + Bytes(1 + (Chance(0.3) ? Below(4) : 0), '#');
        return s;
    }
    Bytes Periodic(std::size_t length, const std::string& alphabet) {
        const Bytes unit = Text(1 + Below(6), alphabet);
        Bytes s;
        while (s.size() < length) s += unit;
        s.resize(length);
        return Chance(0.5) ? Mutate(s, 0.002, alphabet) : s;
    }

  private:
    std::mt19937 m_rng;
};

struct Pair {
    Bytes a, b;
};

enum class Kind { kUnrelated, kRelated, kIdentical, kPeriodic, kRecords, kWindow };

Pair MakePair(Kind kind, RandomTexts& r, std::size_t size, const std::string& alphabet) {
    const double rates[] = {0.001, 0.01, 0.03, 0.1};
    const double rate = rates[r.Below(4)];
    switch (kind) {
        case Kind::kUnrelated:
            return {r.Text(size, alphabet), r.Text(size, alphabet)};
        case Kind::kRelated: {
            const Bytes b = r.Text(size, alphabet);
            return {r.Mutate(b, rate, alphabet), b};
        }
        case Kind::kIdentical: {
            const Bytes b = r.Text(size, alphabet);
            return {b, b};
        }
        case Kind::kPeriodic: {
            const Bytes b = r.Periodic(size, alphabet);
            return {r.Chance(0.5) ? r.Periodic(size, alphabet) : r.Mutate(b, rate, alphabet), b};
        }
        case Kind::kRecords: {
            const Bytes b = r.Records(size, alphabet);
            return {r.Mutate(b, rate, alphabet), b};
        }
        case Kind::kWindow: {
            // A stretch of a relative of B, so that it most likely ends inside a match.
            const Bytes b = r.Records(size, alphabet);
            const Bytes whole = r.Mutate(b, rate / 10, alphabet);
            const std::size_t start = r.Below(whole.size());
            return {whole.substr(start, r.Below(whole.size() - start) + 1), b};
        }
    }
    return {};
}

TEST(MatchIndex, RandomPairsAgreeWithBothReferences) {
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomTexts r(seed);
    const std::string alphabets[] = {"AC", "ACGT", "ACDEFGHIKLMNPQRSTVWY", ""};
    const Kind kinds[] = {Kind::kUnrelated, Kind::kRelated, Kind::kIdentical,
                          Kind::kPeriodic,  Kind::kRecords, Kind::kWindow};
    for (int round = 0; round < 5; ++round) {
        for (const std::string& alphabet : alphabets) {
            for (Kind kind : kinds) {
                // Small pairs go through the naive search too; larger ones only the bisection.
                const bool small = round < 3;
                // The bisection costs the cube of the match length: pairs with long matches stay
                // shorter.
                const std::size_t large = kind == Kind::kUnrelated ? 2000 : 700;
                const Pair pair = MakePair(
                    kind, r, small ? 1 + r.Below(120) : 300 + r.Below(large - 300), alphabet);
                SCOPED_TRACE("round " + std::to_string(round) + " kind " +
                             std::to_string(static_cast<int>(kind)) + " alphabet size " +
                             std::to_string(alphabet.size()) + " n " +
                             std::to_string(pair.a.size()) + " m " + std::to_string(pair.b.size()));
                const std::vector<std::uint32_t> expected =
                    BisectionLengths(pair.a, pair.b, SortedSuffixes(pair.b));
                if (small) {
                    ASSERT_EQ(NaiveLengths(pair.a, pair.b), expected);
                }
                ExpectIndexGives(pair.a, pair.b, expected);
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(MatchIndex, LongRepeatsKeepThreadCountsAgreeing) {
    // Copies of one stretch with different tails: common prefixes of 255 and more (beyond the
    // one-byte entries of the index) of many different lengths, and matches longer still.
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomTexts r(seed);
    const Bytes unit = r.Text(300, "ACGT");
    std::vector<Bytes> tails;
    for (int t = 0; t < 6; ++t) tails.push_back(r.Text(r.Below(80), "ACGT"));
    Bytes b;
    for (const Bytes& tail : tails) b += unit + tail + (r.Chance(0.5) ? "#" : "");
    // Each copy in A runs into other text, so its matches end on a mismatch, not at "#".
    const Bytes a = unit + tails[0] + r.Text(5, "ACGT") + unit + tails[4] + r.Text(5, "ACGT") +
                    r.Mutate(unit + tails[3], 0.003, "ACGT") + unit;
    ExpectIndexGives(a, b, BisectionLengths(a, b, SortedSuffixes(b)));
}

TEST(MatchIndex, BuiltOnSeveralThreadsGivesTheSameMatches) {
    // Large enough for the construction and the matching to be cut into chunks.
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomTexts r(seed);
    const Bytes b = r.Records(140000, "ACGT");
    const Bytes a = r.Mutate(b, 0.05, "ACGT");
    const std::vector<std::int32_t> sa = SortedSuffixes(b);
    const auto m = static_cast<std::uint32_t>(b.size());
    const auto n = static_cast<std::uint32_t>(a.size());
    const CMatchIndex one(U(b), m, sa.data(), 1);
    const CMatchIndex many(U(b), m, sa.data(), 5);
    const std::vector<std::uint32_t> lengths = one.MatchLengths(U(a), n);
    EXPECT_EQ(many.MatchLengths(U(a), n), lengths);
    const std::uint64_t total = std::accumulate(lengths.begin(), lengths.end(), std::uint64_t{0});
    EXPECT_EQ(many.OverlappingTotal(U(a), n, 5), total);
    EXPECT_EQ(many.NonOverlappingPieces(U(a), n, 5), Pieces(lengths));
}

TEST(MatchIndex, IdenticalLongTextsOverflowNoCounter) {
    // One match of 100000 characters and a total above 2^32.
    const std::uint32_t seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomTexts r(seed);
    const Bytes b = r.Text(100000, "ACGT");
    const std::vector<std::int32_t> sa = SortedSuffixes(b);
    const CMatchIndex index(U(b), 100000, sa.data());
    EXPECT_EQ(index.OverlappingTotal(U(b), 100000), std::uint64_t{100000} * 100001 / 2);
    EXPECT_EQ(index.NonOverlappingPieces(U(b), 100000), 2u);  // all of A, then the end
}

TEST(MatchThreads, CountFollowsTheAffinityMask) {
    // The mask belongs to the calling thread, so a thread of its own narrows it to one CPU.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(velmor::AllowedCpuCount(), static_cast<unsigned>(CPU_COUNT(&all)));
    unsigned narrowed = 0;
    std::thread([&] {
        int first = 0;
        while (!CPU_ISSET(first, &all)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) narrowed = velmor::AllowedCpuCount();
    }).join();
    EXPECT_EQ(narrowed, 1u);
}

}  // namespace
