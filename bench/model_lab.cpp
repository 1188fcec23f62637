// Research bench for the substitution models: simulates genome sets of known distances (or
// reads FASTA genomes), measures them with the all-pairs engine the slow way (per-position match
// lengths, B positions of anchors by binary search in a suffix array of B), and compares the
// estimators against the truth and against andi and phylonium (Debian packages, yardsticks
// only): mean relative error of the distances, Robinson-Foulds distance of NJ trees and their
// length. A perturbation of genome 0 (unrelated sequence, contig cuts, N runs) is measured
// against the unperturbed set.
//
// usage: model_lab [--genomes N] [--length L] [--d D] [--star] [--gamma SHAPE] [--indels RATE]
//                  [--copies] [--seed S] [--margin M] [--unique] [--peers]
//                  [--unrelated SHARE] [--contigs C] [--nruns SHARE] [--fasta FILE...]
//                  [--cells] [--threads T] [--truth FILE] [--sample K]
// Estimators: seg (segments between chained anchors, src/models), tail (censored survival MLE
// of the per-position match lengths above the floor, A-side censoring only).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "all_pairs/all_pairs_engine.hpp"
#include "models/anchors.hpp"
#include "models/bootstrap.hpp"
#include "models/chance_floor.hpp"
#include "models/distance_estimate.hpp"
#include "models/segment_tally.hpp"
#include "sequences/strand_transform.hpp"
#include "suffix_array/sort_suffixes.hpp"

namespace {

// Defaults hold for flags that are absent. A non-empty fasta makes main read genomes instead of
// simulating them, and any of unrelated, contigs above 1 or nruns switches main to comparing the
// set with its own perturbed copy.
struct Options {
    int genomes = 8;
    std::size_t length = 100000;
    double d = 0.05;  // mean pairwise distance of the tree
    bool star = false;
    double gamma = 0;   // shape of per-gene rates; 0: equal rates
    double indels = 0;  // indel events per substitution
    bool copies = false;
    std::uint32_t seed = 1;
    double margin = models::kFloorMargin;
    bool unique = false;       // anchors only where the match occurs once in B
    std::uint32_t sample = 0;  // anchors at every sample-th position instead of maximal starts
    bool peers = false;
    double unrelated = 0;  // perturbations of genome 0
    int contigs = 0;
    double nruns = 0;
    std::vector<std::string> fasta;
    std::string truth;  // PHYLIP matrix of the true distances of the FASTA genomes
    bool cells = false;
    unsigned threads = 6;
};

// The index is the letter code stored in Site, and kPi uses the same order. Hky recognises
// transitions from the bits of these codes, so reordering the letters would break its test.
const char kLetters[] = "ACGT";
const double kPi[4] = {0.3, 0.2, 0.2, 0.3};  // GC 40 %
const double kKappa = 2;

// ---- Simulation ---------------------------------------------------------------------------

struct Tree {
    std::vector<int> parent;  // node 0 the root; leaves 1..N in leafNode
    // branch[v] is the edge from parent[v] down to v. The root has no edge and holds 0, so sums
    // over the whole vector are unaffected by it.
    std::vector<double> branch;
    std::vector<int> leafNode;
    // Mirrors parent. Code that moves a node has to change both, as the edge split in MakeTree
    // does.
    std::vector<std::vector<int>> children;
};

// Builds the topology with unscaled branch lengths; ScaleTree sets the real size afterwards.
// leafNode[k] is the node of genome k. Outside the star case two leaves hang from the root, and
// each further leaf adds itself and one inner node, so N leaves give 2N-1 nodes.
Tree MakeTree(const Options& o, std::mt19937_64& rng) {
    Tree t;
    std::uniform_real_distribution<double> u(0.3, 1.7);
    auto add = [&](int parent) {
        t.parent.push_back(parent);
        t.branch.push_back(parent < 0 ? 0 : u(rng));
        t.children.emplace_back();
        if (parent >= 0) t.children[parent].push_back(static_cast<int>(t.parent.size()) - 1);
        return static_cast<int>(t.parent.size()) - 1;
    };
    const int root = add(-1);
    if (o.star) {
        for (int k = 0; k < o.genomes; ++k) t.leafNode.push_back(add(root));
        // Equal branches put each pair of leaves at distance 2, so after scaling the pairs all lie
        // at exactly the requested d and not just on average.
        for (std::size_t v = 1; v < t.branch.size(); ++v) t.branch[v] = 1;
    } else {
        // Stepwise: a new leaf splits a random edge (root edges included).
        t.leafNode.push_back(add(root));
        t.leafNode.push_back(add(root));
        for (int k = 2; k < o.genomes; ++k) {
            // Nodes stand for the edges above them. Picking from 1 leaves out the root, which has
            // none.
            std::uniform_int_distribution<int> pick(1, static_cast<int>(t.parent.size()) - 1);
            const int below = pick(rng);
            const int above = t.parent[below];
            // mid gets a freshly drawn length while below keeps its own, so the split lengthens
            // the path instead of dividing the old edge.
            const int mid = add(above);
            // This reference is taken after add(mid) because add grows t.children and may move its
            // inner vectors. By now mid is already among the siblings, and below still has to
            // leave them.
            auto& siblings = t.children[above];
            siblings.erase(std::find(siblings.begin(), siblings.end(), below));
            t.parent[below] = mid;
            t.children[mid].push_back(below);
            t.leafNode.push_back(add(mid));
        }
    }
    return t;
}

// Climbs from x to the root noting the distance to each ancestor, then climbs from y until it
// meets a noted node. That first hit is the lowest common ancestor, so the two partial sums make
// up the path. With x equal to y the first step already hits and gives 0.
double PathLength(const Tree& t, int x, int y) {
    std::map<int, double> up;
    double s = 0;
    for (int v = x; v >= 0; v = t.parent[v]) {
        // Stored before the branch is added, so up[v] excludes the edge above v.
        up[v] = s;
        s += t.branch[v];
    }
    s = 0;
    for (int v = y; v >= 0; v = t.parent[v]) {
        if (up.count(v)) return s + up[v];
        s += t.branch[v];
    }
    return s;
}

// Multiplies the branches by one common factor so that the mean over unordered leaf pairs becomes
// meanPairwise. For a star of 8 leaves the 28 pairs sum to 56, the mean is 2, and d 0.05 gives the
// factor 0.025. Needs at least two leaves, or the mean is 0/0.
void ScaleTree(Tree& t, double meanPairwise) {
    double sum = 0;
    int pairs = 0;
    const int n = static_cast<int>(t.leafNode.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j, ++pairs) sum += PathLength(t, t.leafNode[i], t.leafNode[j]);
    for (double& b : t.branch) b *= meanPairwise / (sum / pairs);
}

// Inverts the cumulative distribution 0.3, 0.5, 0.7, 1.0: a draw of 0.55 passes A and C and
// returns 2, G. The return after the loop catches a draw above a sum that rounding left just under
// 1.
int DrawLetter(std::mt19937_64& rng) {
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    double c = 0;
    for (int x = 0; x < 4; ++x)
        if (u < (c += kPi[x])) return x;
    return 3;
}

// HKY rates normalised to one substitution per unit time; uniformised by the largest exit rate.
struct Hky {
    double q[4][4];
    double top = 0;
    Hky() {
        double mu = 0;
        for (int x = 0; x < 4; ++x) {
            for (int y = 0; y < 4; ++y) {
                // A^G is 0^2 and C^T is 1^3, both 2; the other unequal pairs give 1 or 3.
                const bool transition = (x ^ y) == 2;  // A<->G, C<->T with A0 C1 G2 T3
                q[x][y] = x == y ? 0 : kPi[y] * (transition ? kKappa : 1);
            }
        }
        // mu is the mean substitution rate at the base frequencies, here 0.98. Dividing the rates
        // by it makes a branch length read as expected substitutions per site.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y) mu += kPi[x] * q[x][y];
        for (int x = 0; x < 4; ++x) {
            double exit = 0;
            for (int y = 0; y < 4; ++y) exit += (q[x][y] /= mu);
            // top becomes the common event rate in Evolve. C and G have the largest exit rate,
            // 1.1/0.98, about 1.122; A and T have 0.9/0.98, about 0.918.
            top = std::max(top, exit);
        }
    }
};

struct Site {
    // The rate travels with the site, so after insertions and deletions a site still evolves at
    // the rate of the gene it came from.
    std::uint8_t letter;
    float rate;
};

// Returns the sequence at the lower end of a branch of length t and leaves the parent as it is,
// since siblings start from it too. Substitutions are applied site by site first, then the indels
// on the result.
std::vector<Site> Evolve(const std::vector<Site>& parent, double t, double indelShare,
                         std::mt19937_64& rng) {
    static const Hky hky;
    std::vector<Site> child = parent;
    std::uniform_real_distribution<double> u(0, 1);
    for (Site& s : child) {
        // The expected number of events at this site on the branch. With t 0.025 and rate 1 it is
        // about 0.028, so the test below passes over about 97 % of the sites after one random
        // draw.
        const double lambda = t * s.rate * hky.top;
        if (u(rng) < std::exp(-lambda)) continue;
        std::poisson_distribution<int> events(lambda);
        int k = events(rng);
        if (k == 0) k = 1;  // drawn given at least one event
        for (int e = 0; e < k; ++e) {
            // r covers [0, top), which may exceed the exit rate of the current letter. If no y
            // takes it, the event leaves the letter unchanged; that is how letters with different
            // exit rates can share one event rate. For A about 18 % of the events end so. The zero
            // diagonal keeps y from being the letter itself.
            double r = u(rng) * hky.top;
            for (int y = 0; y < 4; ++y) {
                if (r < hky.q[s.letter][y]) {
                    s.letter = static_cast<std::uint8_t>(y);
                    break;
                }
                r -= hky.q[s.letter][y];
            }
        }
    }
    if (indelShare > 0) {
        // indelShare is per substitution and t is substitutions per site, so the mean is indels
        // per branch: 0.1 * 0.025 * 100000 gives 250. The count uses the length before any indel
        // of this branch.
        std::poisson_distribution<int> count(indelShare * t * child.size());
        std::geometric_distribution<int> extra(0.5);  // lengths 1 + geometric: mean 2
        const int n = count(rng);
        for (int k = 0; k < n; ++k) {
            // Drawn against the current size, because earlier rounds have already changed the
            // length.
            const std::size_t at =
                std::uniform_int_distribution<std::size_t>(0, child.size() - 1)(rng);
            const std::size_t len = 1 + extra(rng);
            if (u(rng) < 0.5) {
                child.erase(child.begin() + at, child.begin() + std::min(child.size(), at + len));
            } else {
                // Inserted sites take the rate of the site they are placed before, so they evolve
                // on with the surrounding gene.
                std::vector<Site> ins(len);
                for (Site& s : ins)
                    s = {static_cast<std::uint8_t>(DrawLetter(rng)), child[at].rate};
                child.insert(child.begin() + at, ins.begin(), ins.end());
            }
        }
    }
    return child;
}

// Uses the same base frequencies as the simulated root, so a block inserted by Perturb differs
// from a simulated genome in descent and not in expected composition.
std::string RandomDna(std::size_t n, std::mt19937_64& rng) {
    std::string s(n, 'A');
    for (char& c : s) c = kLetters[DrawLetter(rng)];
    return s;
}

std::string ReverseComplement(const std::string& s) {
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = static_cast<char>(ComplementOf(static_cast<unsigned char>(c)));
    return r;
}

struct Genome {
    std::string name;
    // One string per FASTA record or contig. CleanText puts a separator between them, so a match
    // cannot run from one record into the next.
    std::vector<std::string> records;
};

struct Set {
    std::vector<Genome> genomes;
    // main also fills this from --truth for FASTA sets, and takes an empty matrix to mean that
    // there is nothing to score against.
    std::vector<std::vector<double>> truth;  // empty for FASTA sets
    Tree tree;
    double treeLength = 0;
    std::vector<std::uint64_t> splits;  // of the true tree, leaf 0 outside each
};

// One generator serves the tree, the root, the gene rates, the copies and then the evolution, in
// this order. Adding or moving a draw therefore changes the genomes a given seed produces. splits
// stays empty here; main fills it with TrueSplits.
Set Simulate(const Options& o) {
    std::mt19937_64 rng(o.seed);
    Set set;
    set.tree = MakeTree(o, rng);
    ScaleTree(set.tree, o.d);
    std::vector<Site> root(o.length);
    for (Site& s : root) s = {static_cast<std::uint8_t>(DrawLetter(rng)), 1.0f};
    if (o.gamma > 0) {
        // Rates per 1 kbp gene, scaled so that their mean over the sites is exactly 1.
        std::gamma_distribution<double> g(o.gamma, 1 / o.gamma);
        // Rounded up, so a last partial gene gets a rate too: 1500 sites need 2 rates, and site
        // 1499 reads rate[1].
        std::vector<double> rate((o.length + 999) / 1000);
        double mean = 0;
        for (double& r : rate) mean += (r = g(rng)) / rate.size();
        for (std::size_t i = 0; i < o.length; ++i)
            root[i].rate = static_cast<float>(rate[i / 1000] / mean);
    }
    if (o.copies) {
        // Seven rRNA operons of 5 kbp and ten IS elements of 1.3 kbp, equal copies in the root.
        for (auto [len, count] : {std::pair<std::size_t, int>{5000, 7}, {1300, 10}}) {
            std::vector<Site> element(len);
            for (Site& s : element) s = {static_cast<std::uint8_t>(DrawLetter(rng)), 1.0f};
            for (int c = 0; c < count; ++c) {
                // Positions are drawn independently, so a later copy may overwrite part of an
                // earlier one. Copies also replace the gene rates beneath them by 1. They are
                // placed before evolution starts, so they diverge separately along the tree. The
                // length must be at least that of the element.
                const std::size_t at =
                    std::uniform_int_distribution<std::size_t>(0, o.length - len)(rng);
                std::copy(element.begin(), element.end(), root.begin() + at);
            }
        }
    }
    std::vector<std::vector<Site>> seq(set.tree.parent.size());
    seq[0] = root;
    std::vector<int> order{0};
    // order is a queue that grows while it is walked, hence the index instead of iterators, which
    // push_back could invalidate. A node enters it only once its sequence exists, so seq[order[k]]
    // is ready when its children are evolved.
    for (std::size_t k = 0; k < order.size(); ++k)
        for (int c : set.tree.children[order[k]]) {
            seq[c] = Evolve(seq[order[k]], set.tree.branch[c], o.indels, rng);
            order.push_back(c);
        }
    for (int k = 0; k < o.genomes; ++k) {
        Genome g;
        g.name = "g" + std::to_string(k);
        std::string s;
        for (const Site& site : seq[set.tree.leafNode[k]]) s += kLetters[site.letter];
        g.records.push_back(s);
        set.genomes.push_back(g);
    }
    // The truth is the path length on the tree, that is expected substitutions per site. The
    // differences that really arose in the sequences scatter around it.
    set.truth.assign(o.genomes, std::vector<double>(o.genomes, 0));
    for (int i = 0; i < o.genomes; ++i)
        for (int j = 0; j < o.genomes; ++j)
            set.truth[i][j] = PathLength(set.tree, set.tree.leafNode[i], set.tree.leafNode[j]);
    for (double b : set.tree.branch) set.treeLength += b;
    return set;
}

// Header text is dropped and just opens a new record; anything before the first header is ignored.
// Removing whitespace also removes the carriage return of files with CRLF line ends. A file that
// cannot be opened gives a genome without records, not an error.
Genome ReadFasta(const std::string& file) {
    Genome g;
    g.name = file;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '>') {
            g.records.emplace_back();
        } else if (!g.records.empty()) {
            for (char c : line)
                if (!std::isspace(static_cast<unsigned char>(c)))
                    g.records.back() += static_cast<char>(std::toupper(c));
        }
    }
    return g;
}

// Genome 0 perturbed: unrelated blocks, then N runs, then cuts into contigs, half reversed.
void Perturb(Genome& g, const Options& o, std::mt19937_64& rng) {
    // Joining the records first means later steps work on positions of the whole genome. Earlier
    // record boundaries do not survive this.
    std::string s;
    for (const std::string& r : g.records) s += r;
    if (o.unrelated > 0) {
        // The share refers to the grown genome. For 100000 letters and a share of 0.2, total is
        // 100000 * 0.2 / 0.8 = 25000, and 25000 of 125000 is 0.2 again. The share has to be below
        // 1.
        const std::size_t total =
            static_cast<std::size_t>(s.size() * o.unrelated / (1 - o.unrelated));
        const std::size_t blocks = 10;
        for (std::size_t b = 0; b < blocks; ++b) {
            // Drawn over the grown string, so a block may land inside an earlier one.
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, s.size())(rng);
            s.insert(at, RandomDna(total / blocks, rng));
        }
    }
    if (o.nruns > 0) {
        std::size_t masked = 0;
        // The target is a share of the genome including the unrelated blocks. The genome must be
        // longer than the longest run, 2000, for the position draw below to have a valid range.
        while (masked < o.nruns * s.size()) {
            const std::size_t len = std::uniform_int_distribution<std::size_t>(1000, 2000)(rng);
            const std::size_t at =
                std::uniform_int_distribution<std::size_t>(0, s.size() - len)(rng);
            // The comparison comes before the overwrite, so letters that are already N are not
            // counted twice when runs overlap.
            for (std::size_t i = at; i < at + len; ++i) masked += s[i] != 'N', s[i] = 'N';
        }
    }
    g.records.assign(1, s);
    if (o.contigs > 1) {
        std::vector<std::size_t> cuts;
        // Cuts lie strictly inside the genome. Two equal cuts yield an empty piece, which is
        // skipped below, so fewer contigs than requested can result.
        for (int c = 1; c < o.contigs; ++c)
            cuts.push_back(std::uniform_int_distribution<std::size_t>(1, s.size() - 1)(rng));
        cuts.push_back(0);
        cuts.push_back(s.size());
        std::sort(cuts.begin(), cuts.end());
        g.records.clear();
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            std::string piece = s.substr(cuts[c], cuts[c + 1] - cuts[c]);
            if (piece.empty()) continue;
            // Odd pieces are turned to the other strand, which makes their matches appear on the
            // reverse text of the other genomes.
            g.records.push_back(c % 2 ? ReverseComplement(piece) : piece);
        }
        // Without the shuffle the contigs would still stand in genome order.
        std::shuffle(g.records.begin(), g.records.end(), rng);
    }
}

// ---- Measuring ----------------------------------------------------------------------------

// The DNA-only text of a genome: records joined by "#", every other letter "#".
std::string CleanText(const Genome& g) {
    std::string t;
    for (std::size_t r = 0; r < g.records.size(); ++r) {
        if (r) t += '#';
        t += g.records[r];
    }
    MakeDnaOnly(reinterpret_cast<unsigned char*>(&t[0]), t.size());
    return t;
}

// B's forward and reverse texts joined by "#", with its suffix array: the slow way to find
// where B holds a match.
struct Locator {
    std::string joined;
    std::vector<sa_index> sa;
    // Also the position of the joining "#". Forward matches start below it, and a match at j above
    // it starts at j - forwardSize - 1 in the reverse text.
    std::uint32_t forwardSize = 0;

    // The suffixes are sorted as unsigned bytes, the same order memcmp uses in Range; the binary
    // searches depend on the two agreeing.
    Locator(const std::string& forward, const std::string& reverse) {
        joined = forward + "#" + reverse;
        forwardSize = static_cast<std::uint32_t>(forward.size());
        sa.resize(joined.size());
        sort_suffixes(std::vector<unsigned char>(joined.begin(), joined.end()), sa.data());
    }
    // Suffix-array range of the suffixes starting with p[0..len-1].
    std::pair<std::size_t, std::size_t> Range(const char* p, std::uint32_t len) const {
        // Compares a suffix with p over len bytes. A suffix that ends early but agrees so far
        // counts as smaller, so it falls before the range.
        auto cmp = [&](std::uint32_t start) {
            const std::size_t avail = joined.size() - start;
            const int c = std::memcmp(joined.data() + start, p, std::min<std::size_t>(avail, len));
            if (c != 0) return c;
            return avail < len ? -1 : 0;
        };
        // The first search finds the first suffix not below p, the second the first one above it,
        // starting from lo. In "ACA" the order is A, ACA, CA: "A" gives {0, 2}, "AC" gives {1, 2},
        // and an absent string gives an empty range with both ends equal.
        std::size_t lo = 0, hi = sa.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (cmp(sa[mid]) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        std::size_t l2 = lo, h2 = sa.size();
        while (l2 < h2) {
            const std::size_t mid = (l2 + h2) / 2;
            if (cmp(sa[mid]) <= 0)
                l2 = mid + 1;
            else
                h2 = mid;
        }
        return {lo, l2};
    }
};

// Censored survival MLE over the per-position lengths above the floor (A-side censoring).
struct TailCounts {
    // events counts matches that end before their run of A does, and exposure the letters matched
    // beyond the floor. events / (events + exposure) is then the chance per letter that a match
    // stops.
    double events = 0, exposure = 0, above = 0;
};

struct Measured {
    // Indexed [a][b] by direction: matches of a looked up in b. The two directions are separate
    // cells and are combined later in EstimatesOf.
    std::vector<std::vector<models::DirectionTally>> tally;
    // Work of the pair side, summed over the cells: seconds of one thread in TallySegments and
    // in 100 bootstrap replicates, anchors and letters of A.
    double tallySeconds = 0, bootstrapSeconds = 0, sink = 0;
    std::uint64_t anchors = 0, letters = 0;
    std::vector<std::vector<TailCounts>> tail;
    std::vector<std::vector<std::uint32_t>> floor;
};

// Prepares the texts, suffix arrays and columns of the genomes, then lets the engine deliver match
// lengths for one direction at a time and turns each into a tally and tail counts. The columns
// point into fwd and rev, so those strings must stay unchanged until the engine returns.
Measured Measure(const std::vector<Genome>& genomes, const Options& o) {
    const std::size_t n = genomes.size();
    std::vector<std::string> fwd(n), rev(n);
    std::vector<models::Composition> comp(n);
    for (std::size_t k = 0; k < n; ++k) {
        fwd[k] = CleanText(genomes[k]);
        rev[k] = fwd[k];
        ReverseComplementRuns(reinterpret_cast<unsigned char*>(&rev[k][0]), rev[k].size());
        comp[k] = models::CompositionOf(reinterpret_cast<const unsigned char*>(fwd[k].data()),
                                        fwd[k].size());
    }
    std::vector<std::unique_ptr<Locator>> locators(n);
    // Built once per genome and then just read, so callbacks for different a can share the locator
    // of b.
    for (std::size_t k = 0; k < n; ++k) locators[k] = std::make_unique<Locator>(fwd[k], rev[k]);
    std::vector<all_pairs::Column> columns(n);
    auto span = [](const std::string& s) {
        return all_pairs::TextSpan{reinterpret_cast<const unsigned char*>(s.data()),
                                   static_cast<std::uint32_t>(s.size())};
    };
    for (std::size_t k = 0; k < n; ++k) {
        columns[k].text = span(fwd[k]);
        columns[k].second = span(rev[k]);
        columns[k].hasSecond = true;
    }
    Measured m;
    std::mutex lock;
    m.tally.assign(n, std::vector<models::DirectionTally>(n));
    m.tail.assign(n, std::vector<TailCounts>(n));
    m.floor.assign(n, std::vector<std::uint32_t>(n, 0));
    all_pairs::Settings settings;
    settings.threads = o.threads;
    // 6 shifted by 30 bits is 6 GiB.
    settings.memoryBudget = std::uint64_t{6} << 30;
    // The callback is written for several threads at once. A call writes its own [a][b] cells,
    // which were sized beforehand and so do not move; the totals shared between calls are added
    // under the lock.
    all_pairs::ForEachMatchLengths(
        columns, settings,
        [&](std::uint32_t a, std::uint32_t b, const all_pairs::MatchLengths& lengths) {
            const std::string& A = fwd[a];
            // Doubled because B is searched on both strands: 100000 DNA letters in B offer 200000
            // places for a chance match. The floor T is derived from this number.
            const std::uint64_t letters =
                2 * CountDnaLetters(reinterpret_cast<const unsigned char*>(fwd[b].data()),
                                    fwd[b].size());
            const double q = models::AgreementChance(comp[a], comp[b]);
            const std::uint32_t T = models::AnchorFloor(letters, q, o.margin);
            std::vector<std::uint32_t> len(lengths.size());
            for (std::uint32_t i = 0; i < lengths.size(); ++i) len[i] = lengths[i];
            std::vector<models::Anchor> anchors;
            // Where anchors start: every maximal match reaching the floor, or (--sample K) every
            // K-th position whose match reaches it, less the samples inside the match of the
            // sample before on the same diagonal (what a sweep could give without looking at
            // the byte before each row).
            const std::vector<std::uint32_t> starts =
                o.sample == 0 ? models::MaximalStarts(len.data(), lengths.size(), T)
                              : models::SampledStarts(len.data(), lengths.size(), T, o.sample);
            // Turns starts into anchors by finding where B holds the match of full length len[s].
            for (std::uint32_t s : starts) {
                const auto [lo, hi] = locators[b]->Range(A.data() + s, len[s]);
                // An empty range means the match was not found in B. With --unique a match with
                // several places is dropped; without it the first in suffix order is taken, which
                // need not be the leftmost in B.
                if (hi <= lo || (o.unique && hi - lo > 1)) continue;
                const std::uint32_t j = locators[b]->sa[lo];
                models::Anchor anchor;
                anchor.aStart = s;
                anchor.length = len[s];
                // Position forwardSize itself is the "#". With forwardSize 100, j = 99 is the last
                // forward letter and j = 101 is position 0 of the reverse text.
                anchor.strand = j > locators[b]->forwardSize;
                anchor.bStart = anchor.strand ? j - locators[b]->forwardSize - 1 : j;
                anchors.push_back(anchor);
            }
            const models::Text textA{reinterpret_cast<const unsigned char*>(A.data()),
                                     static_cast<std::uint32_t>(A.size())};
            // Forward at index 0 and reverse at 1, the same coding as anchor.strand.
            const models::Text strands[2] = {{reinterpret_cast<const unsigned char*>(fwd[b].data()),
                                              static_cast<std::uint32_t>(fwd[b].size())},
                                             {reinterpret_cast<const unsigned char*>(rev[b].data()),
                                              static_cast<std::uint32_t>(rev[b].size())}};
            // CLetterIndex(textA) is built inside the timed call, so the tally time includes it.
            const auto started = std::chrono::steady_clock::now();
            m.tally[a][b] =
                models::TallySegments(anchors, textA, models::CLetterIndex(textA), strands, {T, q});
            const auto tallied = std::chrono::steady_clock::now();
            // What 100 bootstrap replicates of this direction's blocks cost.
            double sink = 0;
            // The sum leaves the loop through m.sink, so the replicates produce a result that is
            // stored and the timed work cannot simply be dropped.
            for (std::uint32_t r = 0; r < 100; ++r)
                sink += models::ReplicateOf(m.tally[a][b], a, m.tally[a][b], b, 1, r).p;
            const auto replicated = std::chrono::steady_clock::now();
            {
                std::lock_guard<std::mutex> hold(lock);
                m.tallySeconds += std::chrono::duration<double>(tallied - started).count();
                // Each replicate is given this tally for both directions, so half of the time is
                // charged to one direction.
                m.bootstrapSeconds +=
                    std::chrono::duration<double>(replicated - tallied).count() / 2;
                m.anchors += anchors.size();
                m.letters += A.size();
                m.sink += sink;
            }
            TailCounts tail;
            // runEnd is the end of the "#"-free run holding i. It is searched anew only once i
            // reaches it, which keeps the scan linear in the length of A.
            std::uint32_t runEnd = 0;
            for (std::uint32_t i = 0; i < len.size(); ++i) {
                if (i >= runEnd) {
                    runEnd = i;
                    while (runEnd < A.size() && A[runEnd] != '#') ++runEnd;
                }
                if (A[i] == '#' || len[i] < T) continue;
                tail.above += 1;
                // Only the part beyond T counts, because positions were selected for reaching T.
                tail.exposure += len[i] - T;
                // A match that reaches the end of its run was cut off there and not ended by a
                // difference, so it adds exposure but no event. With T 12, i 100 and length 20,
                // the exposure is 8; a runEnd of 150 makes it an event, a runEnd of 120 does not.
                tail.events += i + len[i] < runEnd;
            }
            m.tail[a][b] = tail;
            m.floor[a][b] = T;
        });
    return m;
}

// ---- Trees --------------------------------------------------------------------------------

using Matrix = std::vector<std::vector<double>>;
using Split = std::uint64_t;

// Neighbour joining; returns the splits of the internal edges (leaf 0 outside each) and the
// tree length (negative branches as 0).
std::pair<std::vector<Split>, double> Nj(Matrix d) {
    // d is a private copy used as the working matrix. Split has 64 bits, one per leaf, so at most
    // 64 leaves fit, and the closing step needs at least three. The diagonal is expected to be 0,
    // as the row sums include it.
    const std::size_t n0 = d.size();
    double top = 0;
    for (auto& row : d)
        for (double v : row)
            if (std::isfinite(v)) top = std::max(top, v);
    // Cells without an estimate become larger than any finite distance, so such pairs tend to join
    // late and the arithmetic stays finite: a largest value of 0.4 gives 1.8.
    for (auto& row : d)
        for (double& v : row)
            if (!std::isfinite(v)) v = 2 * top + 1;
    std::vector<Split> members(n0);
    for (std::size_t i = 0; i < n0; ++i) members[i] = Split{1} << i;
    std::vector<int> alive(n0);
    for (std::size_t i = 0; i < n0; ++i) alive[i] = static_cast<int>(i);
    std::vector<Split> splits;
    double length = 0;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case.
    const Split all = n0 == 64 ? ~Split{0} : (Split{1} << n0) - 1;
    // An edge splits the leaves in two, and either side could name it. Taking the side without
    // leaf 0 gives one name per edge. With 6 leaves {0, 1} becomes {2, 3, 4, 5}. Sides of one leaf
    // or of all but one are dropped, since every tree has those edges.
    auto record = [&](Split s) {
        if (s & 1) s = all & ~s;
        const int size = __builtin_popcountll(s);
        if (size >= 2 && size <= static_cast<int>(n0) - 2) splits.push_back(s);
    };
    // Three remaining nodes admit one topology, so their branches are solved directly after the
    // loop.
    while (alive.size() > 3) {
        const std::size_t r = alive.size();
        std::vector<double> sum(r, 0);
        for (std::size_t i = 0; i < r; ++i)
            for (std::size_t j = 0; j < r; ++j) sum[i] += d[alive[i]][alive[j]];
        double best = 1e300;
        std::size_t bi = 0, bj = 1;
        for (std::size_t i = 0; i < r; ++i)
            for (std::size_t j = i + 1; j < r; ++j) {
                // The neighbour-joining criterion: the distance is weighed against how far both
                // nodes lie from the rest, so a pair on long branches can still be joined. On ties
                // the first pair found stays.
                const double qv = (r - 2) * d[alive[i]][alive[j]] - sum[i] - sum[j];
                if (qv < best) best = qv, bi = i, bj = j;
            }
        const int x = alive[bi], y = alive[bj];
        const double dxy = d[x][y];
        // bx is the branch from x to the new node and y gets the rest of dxy. With dxy 0.10, five
        // nodes and row sums 0.75 and 0.60, bx is 0.05 + 0.15 / 6 = 0.075 and y gets 0.025.
        const double bx = 0.5 * dxy + (sum[bi] - sum[bj]) / (2.0 * (r - 2));
        length += std::max(0.0, bx) + std::max(0.0, dxy - bx);
        for (int z : alive) {
            if (z == x || z == y) continue;
            // Row x now stands for the joined node. A step reads and writes only the cells of its
            // own z, so the order of the loop does not matter; row y goes stale but is not read
            // again once y leaves alive.
            d[x][z] = d[z][x] = 0.5 * (d[x][z] + d[y][z] - dxy);
        }
        members[x] |= members[y];
        record(members[x]);
        alive.erase(alive.begin() + bj);
    }
    const int a = alive[0], b = alive[1], c = alive[2];
    length += std::max(0.0, 0.5 * (d[a][b] + d[a][c] - d[b][c])) +
              std::max(0.0, 0.5 * (d[a][b] + d[b][c] - d[a][c])) +
              std::max(0.0, 0.5 * (d[a][c] + d[b][c] - d[a][b]));
    // MissingSplits searches this vector by bisection and relies on the order.
    std::sort(splits.begin(), splits.end());
    splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
    return {splits, length};
}

// Names the edges in the same way as Nj, by the side without leaf 0, so that the two lists can be
// compared as numbers. A star tree has no inner edge and gives an empty list.
std::vector<Split> TrueSplits(const Tree& t) {
    const std::size_t n = t.leafNode.size();
    std::vector<Split> below(t.parent.size(), 0);
    for (std::size_t k = 0; k < n; ++k) below[t.leafNode[k]] = Split{1} << k;
    // Children after their parents in a breadth-first order, so a backward pass sums leaves up.
    std::vector<int> order{0};
    for (std::size_t k = 0; k < order.size(); ++k)
        for (int c : t.children[order[k]]) order.push_back(c);
    for (std::size_t k = order.size(); k-- > 0;) {
        const int v = order[k];
        for (int c : t.children[v]) below[v] |= below[c];
    }
    const Split all = n == 64 ? ~Split{0} : (Split{1} << n) - 1;
    std::vector<Split> splits;
    // Starts at 1 because the root has no edge above it.
    for (std::size_t v = 1; v < t.parent.size(); ++v) {
        Split s = below[v];
        if (s & 1) s = all & ~s;
        const int size = __builtin_popcountll(s);
        if (size >= 2 && size <= static_cast<int>(n) - 2) splits.push_back(s);
    }
    std::sort(splits.begin(), splits.end());
    // Under a root with two children both root edges describe the same split, which would
    // otherwise be counted twice.
    splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
    return splits;
}

// got must be sorted. Between two fully resolved trees of the same leaves as many splits are extra
// as are missing, so counting one side is enough.
int MissingSplits(const std::vector<Split>& truth, const std::vector<Split>& got) {
    int missing = 0;
    for (Split s : truth) missing += !std::binary_search(got.begin(), got.end(), s);
    return missing;
}

// ---- Peers --------------------------------------------------------------------------------

Matrix ReadPhylip(const std::string& file, std::size_t n) {
    std::ifstream in(file);
    std::size_t count = 0;
    in >> count;
    // Filled with nan so that a missing file, or one for another number of genomes, still yields
    // an n by n matrix that callers can index. MeanError then counts its cells as 100 % off.
    Matrix m(n, std::vector<double>(n, std::nan("")));
    if (count != n) return m;
    for (std::size_t i = 0; i < n; ++i) {
        std::string name;
        in >> name;
        for (std::size_t j = 0; j < n; ++j) {
            // Read as text first because strtod accepts "nan", where reading straight into a
            // double would fail and stop the stream.
            std::string v;
            in >> v;
            m[i][j] = std::strtod(v.c_str(), nullptr);
        }
    }
    return m;
}

Matrix RunPeer(const std::string& command, const std::vector<std::string>& files,
               const std::string& dir) {
    std::string line = command;
    for (const std::string& f : files) line += " " + f;
    // Each run overwrites peer.out, so the matrix is read back before the function returns. A
    // failing command is reported, and reading goes on with whatever the file holds.
    line += " > " + dir + "/peer.out 2>/dev/null";
    if (std::system(line.c_str()) != 0) std::cerr << "model_lab: failed: " << command << "\n";
    return ReadPhylip(dir + "/peer.out", files.size());
}

// File names depend only on the index k, so a second call with the same dir replaces the earlier
// set. The streams are closed at the end of each round, before a peer opens the files.
std::vector<std::string> WriteFasta(const std::vector<Genome>& genomes, const std::string& dir) {
    std::vector<std::string> files;
    for (std::size_t k = 0; k < genomes.size(); ++k) {
        const std::string file = dir + "/g" + std::to_string(k) + ".fa";
        std::ofstream out(file);
        for (std::size_t r = 0; r < genomes[k].records.size(); ++r) {
            out << ">g" << k << "_" << r << "\n";
            const std::string& s = genomes[k].records[r];
            for (std::size_t i = 0; i < s.size(); i += 80) out << s.substr(i, 80) << "\n";
        }
        files.push_back(file);
    }
    return files;
}

// ---- Report -------------------------------------------------------------------------------

struct Estimates {
    Matrix seg, pooled, tail, fraction;
};

Estimates EstimatesOf(const Measured& m) {
    const std::size_t n = m.tally.size();
    Estimates e;
    e.seg = e.pooled = e.tail = e.fraction = Matrix(n, std::vector<double>(n, 0));
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            if (a == b) continue;
            // Takes both directions, so one genome pair is estimated from the tallies of a in b
            // and of b in a together.
            const models::Estimate s = models::SymmetricEstimate(m.tally[a][b], m.tally[b][a]);
            e.seg[a][b] = s.jc;
            e.pooled[a][b] = models::JukesCantor(s.p);
            e.fraction[a][b] = s.fraction;
            const TailCounts& x = m.tail[a][b];
            const TailCounts& y = m.tail[b][a];
            // Counts are added before dividing, so the direction with more matches weighs more. 30
            // events and 970 letters of exposure give 0.03, which JukesCantor then corrects.
            // Without any event there is nothing to estimate, and the cell is nan.
            const double events = x.events + y.events, exposure = x.exposure + y.exposure;
            e.tail[a][b] =
                events < 1 ? std::nan("") : models::JukesCantor(events / (events + exposure));
        }
    }
    return e;
}

// Mean relative error against the truth; nan cells count 100 %.
double MeanError(const Matrix& got, const Matrix& truth) {
    double sum = 0;
    int cells = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        for (std::size_t j = 0; j < got.size(); ++j) {
            if (i == j) continue;
            ++cells;
            // An estimate of 0.048 against a truth of 0.05 adds 0.04. Over and underestimates do
            // not cancel, and the truth must be non-zero off the diagonal.
            sum += std::isfinite(got[i][j]) ? std::fabs(got[i][j] / truth[i][j] - 1) : 1;
        }
    return 100 * sum / cells;
}

// Reads m and writes s, so a cell averaged early does not feed into its mirror cell. A nan in
// either direction makes both cells nan, which Nj then replaces.
Matrix Symmetric(const Matrix& m) {
    Matrix s = m;
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t j = 0; j < m.size(); ++j) s[i][j] = 0.5 * (m[i][j] + m[j][i]);
    return s;
}

void PrintCells(const std::string& label, const Matrix& m) {
    // Mixing cout and printf keeps its order because the C++ streams are synchronised with stdio
    // by default.
    std::cout << label << "\n";
    for (const auto& row : m) {
        for (double v : row) std::printf(" %9.6f", v);
        std::printf("\n");
    }
}

// Later flags override earlier ones, while --fasta appends each argument up to the next one
// starting with "-". Unknown flags, missing values and numbers that std::stoi and its relatives
// reject all throw, and main turns that into exit code 2.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error("missing value after " + a);
            return argv[++i];
        };
        if (a == "--genomes")
            o.genomes = std::stoi(next());
        else if (a == "--length")
            o.length = std::stoul(next());
        else if (a == "--d")
            o.d = std::stod(next());
        else if (a == "--star")
            o.star = true;
        else if (a == "--gamma")
            o.gamma = std::stod(next());
        else if (a == "--indels")
            o.indels = std::stod(next());
        else if (a == "--copies")
            o.copies = true;
        else if (a == "--seed")
            o.seed = static_cast<std::uint32_t>(std::stoul(next()));
        else if (a == "--margin")
            o.margin = std::stod(next());
        else if (a == "--unique")
            o.unique = true;
        else if (a == "--peers")
            o.peers = true;
        else if (a == "--unrelated")
            o.unrelated = std::stod(next());
        else if (a == "--contigs")
            o.contigs = std::stoi(next());
        else if (a == "--nruns")
            o.nruns = std::stod(next());
        else if (a == "--cells")
            o.cells = true;
        else if (a == "--truth")
            o.truth = next();
        else if (a == "--sample")
            o.sample = static_cast<std::uint32_t>(std::stoul(next()));
        else if (a == "--threads")
            o.threads = static_cast<unsigned>(std::stoul(next()));
        else if (a == "--fasta") {
            while (i + 1 < argc && argv[i + 1][0] != '-') o.fasta.push_back(argv[++i]);
        } else
            throw std::runtime_error("unknown option " + a);
    }
    return o;
}

}  // namespace

// Gets a set, measures it, and then takes one of two ways: with a perturbation it reports how far
// the estimates of genome 0 move and stops, otherwise it scores the estimators against the truth.
// Returns 2 for bad options and 1 if no temporary directory can be made.
int main(int argc, char** argv) {
    Options o;
    try {
        o = Parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "model_lab: " << e.what() << "\n";
        return 2;
    }
    Set set;
    if (o.fasta.empty()) {
        set = Simulate(o);
        set.splits = TrueSplits(set.tree);
    } else {
        for (const std::string& f : o.fasta) set.genomes.push_back(ReadFasta(f));
        if (!o.truth.empty()) {
            // The true tree is additive: neighbour joining gives it back from its distances.
            set.truth = ReadPhylip(o.truth, set.genomes.size());
            std::tie(set.splits, set.treeLength) = Nj(set.truth);
        }
    }
    const std::size_t n = set.genomes.size();
    const Measured measured = Measure(set.genomes, o);
    const Estimates base = EstimatesOf(measured);
    const bool perturbed = o.unrelated > 0 || o.contigs > 1 || o.nruns > 0;
    if (perturbed) {
        // A copy, because the unperturbed set is still written out for the peers further down.
        std::vector<Genome> changed = set.genomes;
        // A separate generator, so the perturbation does not depend on how many draws the
        // simulation used.
        std::mt19937_64 rng(o.seed + 7);
        Perturb(changed[0], o, rng);
        const Measured changedMeasured = Measure(changed, o);
        const Estimates after = EstimatesOf(changedMeasured);
        // The tallies are directional, so the changed genome is shown once as the one searched
        // with and once as the one searched in.
        for (const auto& [x, y] : {std::pair<int, int>{0, 1}, {1, 0}}) {
            const models::BlockCounts was = models::TotalOf(measured.tally[x][y]);
            const models::BlockCounts now = models::TotalOf(changedMeasured.tally[x][y]);
            std::printf(
                "  direction %d-%d: sites %llu -> %llu, mismatches %llu -> %llu, units "
                "%llu -> %llu\n",
                x, y, static_cast<unsigned long long>(was.sites),
                static_cast<unsigned long long>(now.sites),
                static_cast<unsigned long long>(was.mismatches),
                static_cast<unsigned long long>(now.mismatches),
                static_cast<unsigned long long>(was.units),
                static_cast<unsigned long long>(now.units));
        }
        double moveSeg = 0, moveTail = 0, moveFraction = 0, moveBack = 0;
        for (std::size_t b = 1; b < n; ++b) {
            // std::max keeps its first argument when the second is nan, so a cell without an
            // estimate drops out of the largest move.
            moveSeg = std::max(moveSeg, std::fabs(after.seg[0][b] / base.seg[0][b] - 1));
            moveTail = std::max(moveTail, std::fabs(after.tail[0][b] / base.tail[0][b] - 1));
            moveFraction += (after.fraction[0][b] - base.fraction[0][b]) / (n - 1);
            moveBack += (after.fraction[b][0] - base.fraction[b][0]) / (n - 1);
        }
        std::printf(
            "perturbed genome 0: largest move of its jc cells seg %.2f %% tail %.2f %%; "
            "mean move of its fraction %+.2f points (of the others against it %+.2f)\n",
            100 * moveSeg, 100 * moveTail, 100 * moveFraction, 100 * moveBack);
        for (std::size_t b = 1; b < n && b < 4; ++b)
            std::printf(
                "  cell 0-%zu: seg %.6f -> %.6f, tail %.6f -> %.6f, fraction %.4f -> %.4f\n", b,
                base.seg[0][b], after.seg[0][b], base.tail[0][b], after.tail[0][b],
                base.fraction[0][b], after.fraction[0][b]);
        if (o.peers) {
            // A writable array, since mkdtemp replaces the X characters in place.
            char dir[] = "/tmp/model_lab.XXXXXX";
            if (!mkdtemp(dir)) return 1;
            for (const char* peer : {"andi -j -t 6", "phylonium -t 6"}) {
                // The matrix of the unperturbed set is read back before the next line overwrites
                // the same FASTA files.
                const Matrix before = RunPeer(peer, WriteFasta(set.genomes, dir), dir);
                const Matrix later = RunPeer(peer, WriteFasta(changed, dir), dir);
                double move = 0;
                for (std::size_t b = 1; b < n; ++b)
                    move = std::max(move, std::fabs(later[0][b] / before[0][b] - 1));
                std::printf("  %s: largest move %.2f %% (cell 0-1 %.6f -> %.6f)\n", peer,
                            100 * move, before[0][1], later[0][1]);
            }
            std::system((std::string("rm -rf ") + dir).c_str());
        }
        return 0;
    }
    if (o.cells) {
        PrintCells("seg jc", base.seg);
        PrintCells("fraction", base.fraction);
    }
    // Errors, splits and the relative tree length all need a truth, so without one the distances
    // are the whole result.
    if (set.truth.empty()) {
        PrintCells("seg jc", base.seg);
        return 0;
    }
    double meanTruth = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) meanTruth += set.truth[i][j] / (n * (n - 1));
    const std::vector<Split>& truth = set.splits;
    // Scores one matrix: the error comes from the cells as they are, the tree from their
    // symmetrised form. The length is printed relative to the true tree, so 1.000 is a perfect
    // match. A truth without inner edges, as from a star, reports an RF of 0 instead of dividing
    // by zero.
    auto row = [&](const char* name, const Matrix& m) {
        const auto [splits, length] = Nj(Symmetric(m));
        const int missing = MissingSplits(truth, splits);
        std::printf("  %-10s err %6.2f %%  missing splits %2d (RF %.3f)  tree length %.3f\n", name,
                    MeanError(m, set.truth), missing,
                    truth.empty() ? 0.0 : static_cast<double>(missing) / truth.size(),
                    length / set.treeLength);
        return missing;
    };
    double meanFraction = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (i != j) meanFraction += base.fraction[i][j] / (n * (n - 1));
    if (!o.fasta.empty())
        std::printf("set of %zu genomes from %s: mean true d %.4f, fraction %.3f\n", n,
                    o.truth.c_str(), meanTruth, meanFraction);
    else
        std::printf("set N=%d L=%zu d=%.4g%s%s%s%s seed %u: mean true d %.4f, fraction %.3f\n",
                    o.genomes, o.length, o.d, o.star ? " star" : "",
                    o.gamma > 0 ? (" gamma " + std::to_string(o.gamma)).c_str() : "",
                    o.indels > 0 ? (" indels " + std::to_string(o.indels)).c_str() : "",
                    o.copies ? " copies" : "", o.seed, meanTruth, meanFraction);
    if (!o.truth.empty()) {
        // The simulator's Jukes-Cantor distances of the true alignment, when it wrote them: the
        // sampling noise no estimator from these sequences gets below.
        const std::string alignment =
            o.truth.substr(0, o.truth.find_last_of('/') + 1) + "alignment.dist";
        // The path is looked up beside the truth file: "sets/a/true.dist" leads to
        // "sets/a/alignment.dist". Without a slash find_last_of gives npos, which plus 1 wraps to
        // 0, so the prefix is empty and the current directory is used.
        if (std::ifstream(alignment)) row("alignment", ReadPhylip(alignment, n));
    }
    row("velmor seg", base.seg);
    std::printf(
        "  pair side: %.3f s in the tallies, %.3f s in 100 replicates (one thread, summed "
        "over %zu directions); %.4f anchors per letter of A\n",
        measured.tallySeconds, measured.bootstrapSeconds, n * (n - 1),
        static_cast<double>(measured.anchors) / static_cast<double>(measured.letters));
    row("pooled jc", base.pooled);
    row("tail", base.tail);
    if (o.peers) {
        char dir[] = "/tmp/model_lab.XXXXXX";
        if (!mkdtemp(dir)) return 1;
        // Written once, as both peers read the same unchanged genomes.
        const std::vector<std::string> files = WriteFasta(set.genomes, dir);
        row("andi", RunPeer("andi -j -t 6", files, dir));
        row("phylonium", RunPeer("phylonium -t 6", files, dir));
        std::system((std::string("rm -rf ") + dir).c_str());
    }
    return 0;
}
