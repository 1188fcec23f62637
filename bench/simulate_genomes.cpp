// Writes a set of genomes evolved along a tree with known branch lengths, the same bytes for
// the same seed and settings: the yardstick of the accuracy benchmarks (bench/accuracy.sh).
// Into FOLDER: NAME.fa for each leaf (header ">NAME"), list.txt naming them, tree.nwk (the true
// tree, substitutions per site), true.dist (the path lengths between leaves), alignment.dist
// (Jukes-Cantor distances of the true alignment, gaps left out), settings.txt, and with
// --alignment the true alignment alignment.phy. Run without arguments for the options.
//
// The tree, the root and the branches draw from separate random streams of the seed: sets that
// differ only in their indels, rates or elements share their tree.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>

#include "sim/branch_evolution.hpp"
#include "sim/evolve_along_tree.hpp"
#include "sim/fasta.hpp"
#include "sim/newick.hpp"
#include "sim/phylip_matrix.hpp"
#include "sim/simulation_options.hpp"
#include "sim/true_alignment.hpp"

namespace {

// splitmix64: independent streams from one seed.
std::uint64_t Stream(std::uint64_t seed, std::uint64_t stream) {
    // The constants are odd and the arithmetic wraps modulo 2^64, so every step can be undone: two
    // stream numbers of one seed never give the same result. Changing a stream number or a
    // constant changes the genomes of every seed.
    std::uint64_t z = seed + stream * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Names are numbered from 1 and zero-padded to the digits of count, at least two, so that sorting
// them as text keeps their numeric order: 9 leaves give t01 to t09, 100 give t001 to t100.
std::vector<std::string> LeafNames(int count) {
    const int width = std::max<int>(2, static_cast<int>(std::to_string(count).size()));
    std::vector<std::string> names;
    for (int k = 1; k <= count; ++k) {
        std::string number = std::to_string(k);
        // The subtraction is unsigned; it can't wrap because k never has more digits than count.
        names.push_back("t" + std::string(width - number.size(), '0') + number);
    }
    return names;
}

// The flush comes before the check because a full disk may only show once the buffer is written
// out, and the destructor would drop that error. A file that can't be opened fails the same check.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteMatrix(const std::string& path, const sim::DistanceMatrix& matrix) {
    std::ofstream out(path);
    sim::WritePhylipMatrix(out, matrix);
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The mean and the largest distance between two different leaves.
std::pair<double, double> MeanAndMaximum(const sim::DistanceMatrix& matrix) {
    // Only cells above the diagonal are read, so the matrix is taken as symmetric. It needs at
    // least two leaves, or the mean is 0/0. Distances 0.1, 0.2 and 0.3 give {0.2, 0.3}; a single
    // infinite cell makes both values infinite.
    double sum = 0.0;
    double most = 0.0;
    std::size_t cells = 0;
    for (std::size_t i = 0; i < matrix.Size(); ++i) {
        for (std::size_t j = i + 1; j < matrix.Size(); ++j) {
            sum += matrix.At(i, j);
            most = std::max(most, matrix.At(i, j));
            ++cells;
        }
    }
    return {sum / static_cast<double>(cells), most};
}

int Simulate(const sim::SimulationOptions& options, const std::string& command_line) {
    const std::vector<std::string> names = LeafNames(options.leaves);
    // Shape and branch lengths draw from this one source in turn, so swapping the two calls would
    // change the tree of a seed.
    sim::RandomSource tree_random(Stream(options.seed, 1));
    sim::Tree tree = sim::MakeTree(options.shape, names, tree_random);
    sim::DrawBranchLengths(tree, options.branch_lengths, tree_random);
    std::vector<int> leaves(names.size());
    // Leaf k is node k of the tree, so row k of the path lengths belongs to names[k].
    std::iota(leaves.begin(), leaves.end(), 0);

    sim::DistanceMatrix truth;
    truth.names = names;
    // Refills truth from the tree's present branch lengths; without the clear, a second call would
    // append to the old cells.
    const auto scale = [&] {
        const auto paths = sim::PathLengths(tree, leaves);
        truth.cells.clear();
        for (const auto& row : paths) truth.cells.insert(truth.cells.end(), row.begin(), row.end());
        return MeanAndMaximum(truth);
    };
    const auto before = scale();
    // The factor is the wanted distance over the present one: a wanted mean of 0.1 where the tree
    // has 0.25 gives 0.4.
    sim::ScaleBranchLengths(
        tree, options.distance / (options.scale_to_maximum ? before.second : before.first));
    // This call also leaves the scaled path lengths in truth, which true.dist is written from.
    const auto after = scale();

    const sim::BaseVector frequencies = options.jukes_cantor
                                            ? sim::BaseVector{0.25, 0.25, 0.25, 0.25}
                                            : sim::FrequenciesOfGc(options.gc);
    sim::RootOptions root_options;
    root_options.length = options.length;
    root_options.frequencies = sim::FrequenciesOfGc(options.gc);
    root_options.gene_gamma_shape = options.gene_gamma_shape;
    root_options.gene_length = options.gene_length;
    root_options.elements = options.elements;
    sim::RandomSource root_random(Stream(options.seed, 2));
    const sim::Root root = sim::MakeRoot(root_options, root_random);
    // The same columns go through the evolution and the replacement below before AlignmentRows
    // reads them, so the rows must come last.
    sim::AlignmentColumns columns(root.gene_of_column);

    const sim::BranchProcess process{options.jukes_cantor
                                         ? sim::SubstitutionModel::JukesCantor()
                                         : sim::SubstitutionModel::Hky(options.kappa, frequencies),
                                     options.indel_rate, options.indel_length};
    sim::RandomSource branch_random(Stream(options.seed, 3));
    std::vector<sim::Lineage> genomes =
        sim::EvolveAlongTree(tree, root, process, columns, branch_random);
    genomes.resize(names.size());  // leaf k is node k

    // The replacement has its own stream, so the draws for tree, root and branches stay as they
    // are without it. Tree and truth aren't recomputed: they keep describing the genome as it
    // evolved.
    if (options.unrelated_share > 0.0) {
        const std::string& target =
            options.unrelated_genome.empty() ? names[0] : options.unrelated_genome;
        const int index = truth.IndexOf(target);
        // Thrown before the folder is created, so a wrong name writes nothing; main answers it
        // with the usage text.
        if (index < 0) throw std::invalid_argument("--unrelated-genome: no genome " + target);
        sim::RandomSource unrelated_random(Stream(options.seed, 4));
        sim::ReplaceWithUnrelated(genomes[index], options.unrelated_share, options.unrelated_block,
                                  root_options.frequencies, columns, unrelated_random);
    }

    const std::string& folder = options.folder;
    // Missing parent folders are created too, and an existing folder is accepted.
    std::filesystem::create_directories(folder);
    std::string list;
    double letters = 0.0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        sim::WriteFasta(folder + "/" + names[k] + ".fa", {{names[k], genomes[k].bases}});
        list += names[k] + ".fa\n";
        letters += static_cast<double>(genomes[k].bases.size());
    }
    WriteText(folder + "/list.txt", list);
    WriteText(folder + "/tree.nwk", sim::WriteNewick(tree) + "\n");
    WriteMatrix(folder + "/true.dist", truth);

    // The rows are built even without --alignment, since alignment.dist is computed from them.
    const std::vector<std::string> rows = sim::AlignmentRows(genomes, columns);
    const sim::DistanceMatrix aligned = sim::JukesCantorDistances(rows, names);
    WriteMatrix(folder + "/alignment.dist", aligned);
    if (options.write_alignment) {
        std::ofstream out(folder + "/alignment.phy");
        sim::WritePhylipAlignment(out, rows, names);
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + folder + "/alignment.phy");
    }

    // One pair at infinite Jukes-Cantor distance makes this mean infinite.
    const auto aligned_summary = MeanAndMaximum(aligned);
    std::ostringstream settings;
    settings << "command: " << command_line << "\n"
             << "genomes: " << names.size() << "\n"
             << "mean genome length: " << letters / static_cast<double>(names.size()) << "\n"
             << "alignment columns: " << (rows.empty() ? 0 : rows[0].size()) << "\n"
             << "true distance, mean: " << after.first << "\n"
             << "true distance, largest: " << after.second << "\n"
             << "true tree length: " << sim::TotalLength(tree) << "\n"
             << "alignment Jukes-Cantor distance, mean: " << aligned_summary.first << "\n";
    WriteText(folder + "/settings.txt", settings.str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command_line;
    // Arguments are joined by single spaces without quoting, so one that contains a space can't be
    // told from two.
    for (int k = 0; k < argc; ++k) command_line += (k ? " " : "") + std::string(argv[k]);
    try {
        return Simulate(sim::ParseSimulationOptions(argc, argv), command_line);
    } catch (const std::invalid_argument& error) {
        std::cerr << "simulate_genomes: " << error.what() << "\n" << sim::SimulationUsage();
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "simulate_genomes: " << error.what() << "\n";
        return 1;
    }
}
