// Slow, obvious references of the matching tests: match lengths by substring search in every
// form compared, the ACS length and distance from them, plus the clean-file fixtures that the
// calculators load.
#ifndef VELMOR_TESTS_MATCH_ORACLES_HPP
#define VELMOR_TESTS_MATCH_ORACLES_HPP

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "run_velmor.hpp"
#include "suffix_array_oracle.hpp"
#include "test_seed.hpp"

namespace engine_test {

using velmor_test::ReferenceSuffixArray;

// The suffix array file bytes of text: little-endian 32-bit entries.
inline std::string SuffixArrayFile(const std::string& text) {
    return velmor_test::SuffixArrayRecords(ReferenceSuffixArray(text));
}

// Longest prefix of a[p..] free of "#" that occurs in b.
inline std::uint32_t ReferenceMatch(const std::string& a, std::size_t p, const std::string& b) {
    std::size_t k = 0;
    while (p + k < a.size() && a[p + k] != '#' && b.find(a.substr(p, k + 1)) != std::string::npos)
        ++k;
    return static_cast<std::uint32_t>(k);
}

// The match length at every position of a against b.
inline std::vector<std::uint32_t> NaiveLengths(const std::string& a, const std::string& b) {
    std::vector<std::uint32_t> lengths(a.size());
    for (std::size_t p = 0; p < a.size(); ++p) lengths[p] = ReferenceMatch(a, p, b);
    return lengths;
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

// A fresh seed per run; VELMOR_TEST_SEED replays a failing one.
inline std::uint32_t TestSeed() { return velmor_test::test_seed(); }

// The opposite strand of every "#"-free run of text, each run in its own place, spelled out
// letter by letter.
inline std::string ReferenceReverseStrand(const std::string& text) {
    const std::string from = "ACGTURYKMBVDH";
    const std::string to = "TGCAAYRMKVBHD";
    std::string strand = text;
    std::size_t start = 0;
    while (start < strand.size()) {
        std::size_t end = strand.find('#', start);
        if (end == std::string::npos) end = strand.size();
        std::string run = text.substr(start, end - start);
        for (std::size_t i = 0; i < run.size(); ++i) {
            const char c = text[end - 1 - i];
            const std::size_t at = from.find(c);
            run[i] = at == std::string::npos ? c : to[at];
        }
        strand.replace(start, run.size(), run);
        start = end + 1;
    }
    return strand;
}

inline bool IsDnaLetter(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T' || c == 'U'; }

inline std::uint64_t DnaLetters(const std::string& text) {
    return static_cast<std::uint64_t>(std::count_if(text.begin(), text.end(), IsDnaLetter));
}

// What a pair compares: --both-strands and --dna-only.
struct Form {
    bool both = false;
    bool dna = false;
};

// The texts a form matches: U read as T with DNA only, and B's reverse strand.
struct FormTexts {
    FormTexts(const std::string& a, const std::string& b, Form f) : form(f), a(a), x(a), y(b) {
        if (form.dna) {
            std::replace(x.begin(), x.end(), 'U', 'T');
            std::replace(y.begin(), y.end(), 'U', 'T');
        }
        if (form.both) yReverse = ReferenceReverseStrand(y);
    }
    // The larger of the matches at p in B and in B's reverse strand, and with DNA only cut at
    // the next letter of A that is not A, C, G, T or U.
    std::uint32_t MatchAt(std::size_t p) const {
        std::uint32_t k = ReferenceMatch(x, p, y);
        if (form.both) k = std::max(k, ReferenceMatch(x, p, yReverse));
        if (form.dna) {
            std::size_t cap = 0;
            while (p + cap < a.size() && IsDnaLetter(a[p + cap])) ++cap;
            k = std::min<std::uint32_t>(k, static_cast<std::uint32_t>(cap));
        }
        return k;
    }
    Form form;
    const std::string& a;
    std::string x, y, yReverse;
};

inline std::uint32_t ReferenceFormMatch(const std::string& a, std::size_t p, const std::string& b,
                                        Form form) {
    return FormTexts(a, b, form).MatchAt(p);
}

// ACS length and distance in the given form: with DNA only, positions of A that hold another
// letter are left out, pieces start only at the letters, and both lengths count only them.
inline double ReferenceFormAcs(const std::string& a, const std::string& b, bool noOverlap,
                               Form form) {
    const double n = static_cast<double>(form.dna ? DnaLetters(a) : a.size());
    if (n == 0) return 0.0;
    const FormTexts texts(a, b, form);
    if (!noOverlap) {
        std::uint64_t total = 0;
        for (std::size_t p = 0; p < a.size(); ++p) total += texts.MatchAt(p);
        return static_cast<double>(total) / n;
    }
    std::uint64_t pieces = 0;
    for (std::size_t p = 0; form.dna ? p < a.size() : p <= a.size();) {
        if (form.dna && !IsDnaLetter(a[p])) {
            ++p;
            continue;
        }
        const std::uint32_t k = texts.MatchAt(p);
        ++pieces;
        p += k > 0 ? k : 1;
    }
    return n / static_cast<double>(pieces);
}

inline double ReferenceFormDistance(const std::string& a, const std::string& b, bool noOverlap,
                                    Form form) {
    const double acs = ReferenceFormAcs(a, b, noOverlap, form);
    const double m = static_cast<double>(form.dna ? DnaLetters(b) : b.size());
    if (acs == 0.0 || m == 0) return 0.0;
    return (std::log10(m) / std::log10(2.0)) / acs;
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
