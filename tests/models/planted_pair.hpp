// Small random DNA pairs with planted substitutions, and their anchors the slow, obvious way:
// match lengths by binary search in the sorted suffixes of B's two strands.
#ifndef VELMOR_TESTS_MODELS_PLANTED_PAIR_HPP
#define VELMOR_TESTS_MODELS_PLANTED_PAIR_HPP

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "models/anchors.hpp"
#include "models/chance_floor.hpp"
#include "models/segment_tally.hpp"

namespace models_test {

inline std::string RandomDna(std::mt19937& rng, std::size_t n) {
    std::string s(n, 'A');
    for (char& c : s) c = "ACGT"[rng() % 4];
    return s;
}

// Substitutes each letter with chance p by one of the three others; returns their number.
inline std::size_t Substitute(std::mt19937& rng, std::string& s, double p) {
    std::bernoulli_distribution hit(p);
    std::size_t count = 0;
    for (char& c : s) {
        if (c == '#' || !hit(rng)) continue;
        const std::string others = std::string("ACGT").erase(std::string("ACGT").find(c), 1);
        c = others[rng() % 3];
        ++count;
    }
    return count;
}

inline char Complement(char c) {
    switch (c) {
        case 'A':
            return 'T';
        case 'C':
            return 'G';
        case 'G':
            return 'C';
        case 'T':
            return 'A';
        default:
            return c;
    }
}

// Each run of letters reverse-complemented in place, "#" where it was.
inline std::string ReverseRuns(const std::string& s) {
    std::string r = s;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= r.size(); ++i) {
        if (i < r.size() && r[i] != '#') continue;
        std::reverse(r.begin() + start, r.begin() + i);
        for (std::size_t k = start; k < i; ++k) r[k] = Complement(r[k]);
        start = i + 1;
    }
    return r;
}

// Letters [from, to) cut out, reverse-complemented and put back (a contig of the other strand).
inline void Reverse(std::string& s, std::size_t from, std::size_t to) {
    std::string piece = s.substr(from, to - from);
    std::reverse(piece.begin(), piece.end());
    for (char& c : piece) c = Complement(c);
    s.replace(from, to - from, piece);
}

inline models::Text TextOf(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), static_cast<std::uint32_t>(s.size())};
}

// A measured against both strands of B, everything the estimator takes.
class CPlantedPair {
  public:
    CPlantedPair(std::string a, std::string b)
        : m_a(std::move(a)), m_b(std::move(b)), m_reverse(ReverseRuns(m_b)) {
        m_joined = m_b + "#" + m_reverse;
        m_sorted.resize(m_joined.size());
        for (std::uint32_t i = 0; i < m_sorted.size(); ++i) m_sorted[i] = i;
        const std::string_view all(m_joined);
        std::sort(m_sorted.begin(), m_sorted.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return all.substr(x) < all.substr(y); });
        m_floor = models::AnchorFloor(2 * m_b.size(), 0.25);
    }

    // Longest prefix of A[i..] free of "#" that occurs in either strand, and where.
    std::pair<std::uint32_t, std::uint32_t> Match(std::uint32_t i) const {
        const std::string_view all(m_joined), suffix = std::string_view(m_a).substr(i);
        const auto at = std::lower_bound(
            m_sorted.begin(), m_sorted.end(), suffix,
            [&](std::uint32_t x, std::string_view s) { return all.substr(x) < s; });
        std::uint32_t best = 0, where = 0;
        for (auto it : {at, at - (at != m_sorted.begin())}) {
            if (it == m_sorted.end()) continue;
            std::uint32_t l = 0;
            while (l < suffix.size() && *it + l < all.size() && suffix[l] != '#' &&
                   suffix[l] == all[*it + l])
                ++l;
            if (l > best) best = l, where = *it;
        }
        return {best, where};
    }

    std::vector<std::uint32_t> Lengths() const {
        std::vector<std::uint32_t> lengths(m_a.size());
        for (std::uint32_t i = 0; i < m_a.size(); ++i) lengths[i] = Match(i).first;
        return lengths;
    }

    // Anchors at the maximal matches (step 0) or at every step-th position.
    std::vector<models::Anchor> Anchors(std::uint32_t step = 0) const {
        const std::vector<std::uint32_t> lengths = Lengths();
        const std::uint32_t n = static_cast<std::uint32_t>(lengths.size());
        std::vector<models::Anchor> anchors;
        for (std::uint32_t s : step == 0
                                   ? models::MaximalStarts(lengths.data(), n, m_floor)
                                   : models::SampledStarts(lengths.data(), n, m_floor, step)) {
            const std::uint32_t j = Match(s).second;
            models::Anchor anchor;
            anchor.aStart = s;
            anchor.length = lengths[s];
            anchor.strand = j > m_b.size();
            anchor.bStart = anchor.strand ? j - static_cast<std::uint32_t>(m_b.size()) - 1 : j;
            anchors.push_back(anchor);
        }
        return anchors;
    }

    models::DirectionTally Tally(std::uint32_t step = 0) const { return TallyOf(Anchors(step)); }

    // The tally of A from the anchors given, in the order given.
    models::DirectionTally TallyOf(std::vector<models::Anchor> anchors) const {
        const models::Text strands[2] = {TextOf(m_b), TextOf(m_reverse)};
        const double agreement =
            models::AgreementChance(models::CompositionOf(TextOf(m_a).data, TextOf(m_a).size),
                                    models::CompositionOf(TextOf(m_b).data, TextOf(m_b).size));
        return models::TallySegments(std::move(anchors), TextOf(m_a),
                                     models::CLetterIndex(TextOf(m_a)), strands,
                                     {m_floor, agreement});
    }

  private:
    std::string m_a, m_b, m_reverse, m_joined;
    std::vector<std::uint32_t> m_sorted;  // suffixes of m_joined in order
    std::uint32_t m_floor = 0;
};

}  // namespace models_test

#endif
