// The events of a branch, each one pass over the lineage.
#include "branch_evolution.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sim {
namespace {

// Appends `count` letters of new columns after the last letter of `out`.
void AppendNew(Lineage& out, std::size_t count, const BaseVector& frequencies,
               AlignmentColumns& columns, RandomSource& random) {
    // The last letter already in out decides both position and gene, so the caller must have
    // copied everything before the insertion point. With nothing copied yet, the columns go to the
    // very start and take gene 0.
    const Column before = out.columns.empty() ? kNoColumn : out.columns.back();
    const std::uint32_t gene = before == kNoColumn ? 0 : columns.Gene(before);
    const Column first = columns.Insert(before, static_cast<std::uint32_t>(count), gene);
    for (std::size_t k = 0; k < count; ++k) {
        out.bases += DrawBase(frequencies, random);
        out.columns.push_back(first + static_cast<Column>(k));
    }
}

void AppendOld(Lineage& out, const Lineage& in, std::size_t first, std::size_t last) {
    out.bases.append(in.bases, first, last - first);
    out.columns.insert(out.columns.end(), in.columns.begin() + first, in.columns.begin() + last);
}

}  // namespace

void ApplyIndels(Lineage& lineage, double events_per_letter, double mean_length,
                 const BaseVector& frequencies, AlignmentColumns& columns, RandomSource& random) {
    // Also covers a branch of length zero; the rate is a divisor below.
    if (events_per_letter <= 0.0) return;
    const std::size_t n = lineage.bases.size();
    Lineage out;
    out.bases.reserve(n + n / 10);
    out.columns.reserve(n + n / 10);
    std::size_t at = 0;  // next letter of the lineage to copy
    // Events form a Poisson process along the letters; one that falls into a deletion is lost
    // with the letters it would have touched.
    double event = random.Exponential() / events_per_letter;
    while (event < static_cast<double>(n)) {
        // Letters before the event are copied first, so that AppendNew finds the right
        // predecessor. Two insertions at the same letter copy nothing in between, and the second
        // lands after the first.
        const auto place = std::max(at, static_cast<std::size_t>(event));
        AppendOld(out, lineage, at, place);
        at = place;
        const std::uint64_t length = random.Geometric(mean_length);
        if (random.Below(2) == 0) {
            AppendNew(out, length, frequencies, columns, random);
        } else {
            // A deletion only skips input letters; their columns stay in the global order for
            // other lineages. One running past the end is cut at n, which also ends the loop.
            at = std::min(n, at + static_cast<std::size_t>(length));
        }
        // The next gap is counted from the end of a deletion. An event at 3.4 that deletes 4
        // letters copies letters 0 to 2 and sets at to 7, so the next event falls at 7 plus a new
        // gap.
        event = std::max(event, static_cast<double>(at)) + random.Exponential() / events_per_letter;
    }
    AppendOld(out, lineage, at, n);
    lineage = std::move(out);
}

void Substitute(Lineage& lineage, const std::vector<BaseMatrix>& transition_by_gene,
                const AlignmentColumns& columns, RandomSource& random) {
    // Cumulative rows: a letter of base i becomes the first j with u < cumulative[i][j].
    std::vector<BaseMatrix> cumulative = transition_by_gene;
    // A row 0.7, 0.1, 0.1, 0.1 becomes 0.7, 0.8, 0.9, 2.0, and a draw of 0.85 stops at j = 2.
    for (BaseMatrix& matrix : cumulative) {
        for (BaseVector& row : matrix) {
            for (int j = 1; j < 4; ++j) row[j] += row[j - 1];
            row[3] = 2.0;  // no draw falls past the last base through rounding
        }
    }
    for (std::size_t k = 0; k < lineage.bases.size(); ++k) {
        const BaseVector& row =
            cumulative[columns.Gene(lineage.columns[k])][BaseIndex(lineage.bases[k])];
        const double u = random.Uniform();
        int j = 0;
        while (u >= row[j]) ++j;
        lineage.bases[k] = kBases[j];
    }
}

void Homogenise(Lineage& lineage, const std::vector<Element>& elements, std::size_t column_count) {
    if (elements.empty()) return;
    // Inverts lineage.columns: column number to letter index, -1 where this lineage lacks the
    // column. column_count must exceed every column number in the lineage, inserted ones included.
    std::vector<std::int64_t> place(column_count, -1);
    for (std::size_t k = 0; k < lineage.columns.size(); ++k) {
        place[lineage.columns[k]] = static_cast<std::int64_t>(k);
    }
    for (const Element& element : elements) {
        // Each element needs at least one copy, and its other copies at least as many columns as
        // the first, as they are paired by index.
        const ElementCopy& model = element.copies[0];
        for (std::size_t c = 1; c < element.copies.size(); ++c) {
            const ElementCopy& copy = element.copies[c];
            for (std::size_t j = 0; j < model.columns.size(); ++j) {
                const std::int64_t from = place[model.columns[j]];
                const std::int64_t to = place[copy.columns[j]];
                if (from < 0 || to < 0) continue;
                const char base = lineage.bases[from];
                // Only the relative orientation counts: two reversed copies share letters as they
                // are, while one reversed and one forward copy hold complements.
                lineage.bases[to] = copy.reversed == model.reversed ? base : Complement(base);
            }
        }
    }
}

void ReplaceWithUnrelated(Lineage& lineage, double share, std::size_t block,
                          const BaseVector& frequencies, AlignmentColumns& columns,
                          RandomSource& random) {
    const std::size_t n = lineage.bases.size();
    // The lineage is cut into whole slots, and a shorter remainder at the end is never replaced.
    // With n = 1050, block = 100 and share = 0.3 there are 10 slots, of which 3 (3.15 rounded) are
    // replaced. block must not be zero.
    const std::size_t slots = n / block;
    const auto wanted = static_cast<std::size_t>(
        std::llround(share * static_cast<double>(n) / static_cast<double>(block)));
    if (wanted > slots) throw std::invalid_argument("the unrelated share exceeds the genome");
    std::vector<std::size_t> slot(slots);
    for (std::size_t k = 0; k < slots; ++k) slot[k] = k;
    // Partial shuffle: after step k the first k + 1 entries are distinct random slots, so no block
    // is picked twice.
    for (std::size_t k = 0; k < wanted; ++k) {
        std::swap(slot[k], slot[k + random.Below(slots - k)]);
    }
    slot.resize(wanted);
    // The copy below runs left to right; an unsorted slot would make AppendOld's last smaller than
    // its first.
    std::sort(slot.begin(), slot.end());
    Lineage out;
    std::size_t at = 0;
    for (std::size_t s : slot) {
        AppendOld(out, lineage, at, s * block);
        AppendNew(out, block, frequencies, columns, random);
        at = (s + 1) * block;
    }
    AppendOld(out, lineage, at, n);
    lineage = std::move(out);
}

}  // namespace sim
