// Root letters, gene rates and the placement of element copies.
#include "root_genome.hpp"

#include <algorithm>
#include <stdexcept>

namespace sim {

// Walks the cumulative distribution by subtracting from one uniform draw. With frequencies 0.3,
// 0.2, 0.2, 0.3, a draw of 0.6 falls to 0.3, then 0.1, and picks the third base. The last base
// takes what remains, rounding included.
char DrawBase(const BaseVector& frequencies, RandomSource& random) {
    double u = random.Uniform();
    for (int k = 0; k < 3; ++k) {
        if (u < frequencies[k]) return kBases[k];
        u -= frequencies[k];
    }
    return kBases[3];
}

// Expects capital letters; whatever is not A, C or G is treated as T.
char Complement(char base) {
    switch (base) {
        case 'A':
            return 'T';
        case 'C':
            return 'G';
        case 'G':
            return 'C';
        default:
            return 'A';
    }
}

// The order of the draws (letters, gene rates, then elements) is part of the result: changing it
// gives another genome for the same seed.
Root MakeRoot(const RootOptions& options, RandomSource& random) {
    const std::size_t n = options.length;
    Root root;
    root.lineage.bases.resize(n);
    root.lineage.columns.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        root.lineage.bases[k] = DrawBase(options.frequencies, random);
        // At the root, column numbers equal positions; the genes and element copies below rely on
        // this.
        root.lineage.columns[k] = static_cast<Column>(k);
    }

    // Genes: consecutive pieces of gene_length letters (the last one shorter); rates from a
    // gamma of the given shape, rescaled so that the mean over letters is exactly 1 and branch
    // lengths stay substitutions per site.
    root.gene_of_column.assign(n, 0);
    // Without a gamma shape, the whole root is one gene of rate 1.
    root.gene_rates = {1.0};
    if (options.gene_gamma_shape > 0.0) {
        // Rounded up to include the short last gene: 1000 letters in genes of 300 make 4, the last
        // with 100.
        const std::size_t genes = (n + options.gene_length - 1) / options.gene_length;
        root.gene_rates.resize(genes);
        double weighted = 0.0;
        for (std::size_t g = 0; g < genes; ++g) {
            root.gene_rates[g] = random.Gamma(options.gene_gamma_shape);
            const std::size_t letters = std::min(options.gene_length, n - g * options.gene_length);
            weighted += root.gene_rates[g] * static_cast<double>(letters);
        }
        // Weighted by letters, not genes: rates 2 and 1 over 300 and 100 letters sum to 700, so
        // both are multiplied by 400 / 700.
        for (double& rate : root.gene_rates) rate *= static_cast<double>(n) / weighted;
        for (std::size_t k = 0; k < n; ++k) {
            root.gene_of_column[k] = static_cast<std::uint32_t>(k / options.gene_length);
        }
    }

    // Element copies at random places that do not overlap, each on a random strand.
    std::size_t covered = 0;
    for (const ElementKind& kind : options.elements) covered += kind.length * kind.copies;
    // Exactly half is still allowed.
    if (2 * covered > n) throw std::invalid_argument("the elements take more than half the root");
    std::vector<std::pair<std::size_t, std::size_t>> taken;  // [start, end) of placed copies
    for (const ElementKind& kind : options.elements) {
        Element element;
        // One sequence is drawn for each kind and written into all its copies, so they start out
        // alike.
        std::string letters(kind.length, 'A');
        for (char& c : letters) c = DrawBase(options.frequencies, random);
        for (int copy = 0; copy < kind.copies; ++copy) {
            std::size_t start = 0;
            for (;;) {
                // The + 1 admits the last start at which the copy still ends within the root.
                start = random.Below(n - kind.length + 1);
                const std::size_t end = start + kind.length;
                const bool overlaps = std::any_of(taken.begin(), taken.end(), [&](const auto& t) {
                    // Half-open ranges, so copies may touch: [0, 10) and [10, 20) do not overlap.
                    return start < t.second && t.first < end;
                });
                if (!overlaps) break;
            }
            taken.emplace_back(start, start + kind.length);
            ElementCopy placed;
            // The first copy is always forward and uses no strand draw.
            placed.reversed = copy > 0 && random.Below(2) == 1;
            for (std::size_t j = 0; j < kind.length; ++j) {
                // A reversed copy runs backwards and complemented: "AC" placed at 100 puts T at
                // 101 and G at 100. Entry j of columns thus refers to letter j of the element in
                // each copy, whatever its strand.
                const std::size_t at = placed.reversed ? start + kind.length - 1 - j : start + j;
                root.lineage.bases[at] = placed.reversed ? Complement(letters[j]) : letters[j];
                placed.columns.push_back(static_cast<Column>(at));
            }
            element.copies.push_back(std::move(placed));
        }
        root.elements.push_back(std::move(element));
    }
    return root;
}

}  // namespace sim
