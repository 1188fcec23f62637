// Writes a set of related FASTA sequences for timing whole runs, the same bytes on every run:
// one random ACGT ancestor, and COUNT descendants that each differ from it by point changes at
// the given rate (so two descendants differ at about twice that rate), plus the argument file
// list.txt naming them.
// usage: make_related_set OUTDIR [COUNT=8] [LENGTH=1000000] [RATE=0.01]
#include <fstream>
#include <iostream>
#include <random>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_related_set OUTDIR [COUNT] [LENGTH] [RATE]\n";
        return 2;
    }
    const std::string dir = argv[1];
    const int count = argc > 2 ? std::stoi(argv[2]) : 8;
    const std::size_t length = argc > 3 ? std::stoul(argv[3]) : 1000000;
    const double rate = argc > 4 ? std::stod(argv[4]) : 0.01;

    // Raw engine output only, so the bytes do not depend on the standard library's distributions.
    std::mt19937 random(20261222);
    std::string ancestor(length, 'A');
    for (char& c : ancestor) c = "ACGT"[random() % 4];
    const auto threshold = static_cast<std::uint32_t>(rate * 4294967296.0);

    std::ofstream list(dir + "/list.txt");
    for (int k = 0; k < count; ++k) {
        std::string sequence = ancestor;
        for (char& c : sequence) {
            if (random() < threshold) c = "ACGT"[random() % 4];
        }
        const std::string name = "seq" + std::to_string(k) + ".fa";
        std::ofstream fasta(dir + "/" + name);
        fasta << ">" << name << "\n";
        for (std::size_t i = 0; i < length; i += 80) fasta << sequence.substr(i, 80) << "\n";
        list << name << "\n";
        if (!fasta || !list) {
            std::cerr << "make_related_set: cannot write in " << dir << "\n";
            return 1;
        }
    }
    return 0;
}
