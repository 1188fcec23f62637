// Damages a genome the way draft assemblies are damaged, for the robustness benchmarks
// (bench/accuracy.sh): distances should not move much when the sequence stays the same.
//   damage_genome contigs IN OUT K [SEED]
//       cuts the genome into K contigs at random places (records are cut at their ends too),
//       reverse-complements half of them and writes them in random order as >contig1, ...
//   damage_genome nruns IN OUT SHARE [SEED] [MIN=1000] [MAX=2000]
//       replaces letters by runs of N of MIN to MAX letters at random places that neither
//       overlap nor touch, until the runs cover SHARE of the genome; the length stays the same.
// The same bytes for the same arguments.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/fasta.hpp"
#include "sim/random_source.hpp"
#include "sim/root_genome.hpp"

namespace {

std::string ReverseComplement(const std::string& sequence) {
    std::string reversed(sequence.rbegin(), sequence.rend());
    for (char& c : reversed) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (sim::BaseIndex(upper) >= 0) c = sim::Complement(upper);
    }
    return reversed;
}

std::vector<sim::FastaRecord> CutIntoContigs(const std::vector<sim::FastaRecord>& records,
                                             std::size_t contigs, sim::RandomSource& random) {
    std::size_t total = 0;
    for (const sim::FastaRecord& record : records) total += record.sequence.size();
    if (contigs < 1 || contigs > total) throw std::invalid_argument("K out of range");
    // K - 1 distinct cut places over the joined records, plus every record end.
    std::vector<std::size_t> cuts;
    while (cuts.size() + 1 < contigs) {
        const std::size_t place = 1 + random.Below(total - 1);
        if (std::find(cuts.begin(), cuts.end(), place) == cuts.end()) cuts.push_back(place);
    }
    std::size_t end = 0;
    for (const sim::FastaRecord& record : records) {
        end += record.sequence.size();
        if (end < total && std::find(cuts.begin(), cuts.end(), end) == cuts.end()) {
            cuts.push_back(end);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(total);
    std::string joined;
    for (const sim::FastaRecord& record : records) joined += record.sequence;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t cut : cuts) {
        pieces.push_back(joined.substr(start, cut - start));
        start = cut;
    }
    // Half of the pieces reversed, then all of them shuffled (Fisher-Yates).
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    for (std::size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[random.Below(k)]);
    for (std::size_t k = 0; k < order.size() / 2; ++k) {
        pieces[order[k]] = ReverseComplement(pieces[order[k]]);
    }
    for (std::size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[random.Below(k)]);
    std::vector<sim::FastaRecord> out;
    for (std::size_t k = 0; k < order.size(); ++k) {
        out.push_back({"contig" + std::to_string(k + 1), pieces[order[k]]});
    }
    return out;
}

void InsertNRuns(std::vector<sim::FastaRecord>& records, double share, std::size_t shortest,
                 std::size_t longest, sim::RandomSource& random) {
    if (shortest < 1 || longest < shortest) throw std::invalid_argument("bad run lengths");
    std::size_t total = 0;
    for (const sim::FastaRecord& record : records) total += record.sequence.size();
    const auto wanted = static_cast<std::size_t>(share * static_cast<double>(total));
    if (2 * wanted > total) throw std::invalid_argument("SHARE above one half");
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // [start, end) over the records
    std::size_t covered = 0;
    while (covered < wanted) {
        const std::size_t length = shortest + random.Below(longest - shortest + 1);
        if (length > total) throw std::invalid_argument("runs longer than the genome");
        const std::size_t start = random.Below(total - length + 1);
        // A letter at least between two runs, or they would merge into a longer one.
        const bool overlaps = std::any_of(runs.begin(), runs.end(), [&](const auto& run) {
            return start <= run.second && run.first <= start + length;
        });
        if (overlaps) continue;
        runs.emplace_back(start, start + length);
        covered += length;
    }
    std::size_t offset = 0;
    for (sim::FastaRecord& record : records) {
        const std::size_t end = offset + record.sequence.size();
        for (const auto& run : runs) {
            for (std::size_t k = std::max(run.first, offset); k < std::min(run.second, end); ++k) {
                record.sequence[k - offset] = 'N';
            }
        }
        offset = end;
    }
}

int Run(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: damage_genome contigs IN OUT K [SEED]\n"
                     "       damage_genome nruns IN OUT SHARE [SEED] [MIN=1000] [MAX=2000]\n";
        return 2;
    }
    const std::string mode = argv[1];
    std::vector<sim::FastaRecord> records = sim::ReadFasta(argv[2]);
    sim::RandomSource random(argc > 5 ? std::stoull(argv[5]) : 1);
    if (mode == "contigs") {
        records = CutIntoContigs(records, std::stoul(argv[4]), random);
    } else if (mode == "nruns") {
        InsertNRuns(records, std::stod(argv[4]), argc > 6 ? std::stoul(argv[6]) : 1000,
                    argc > 7 ? std::stoul(argv[7]) : 2000, random);
    } else {
        std::cerr << "damage_genome: unknown mode " << mode << "\n";
        return 2;
    }
    sim::WriteFasta(argv[3], records);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "damage_genome: " << error.what() << "\n";
        return 1;
    }
}
