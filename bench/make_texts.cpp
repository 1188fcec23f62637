// Writes the two texts the suffix array benchmark runs on, the same bytes on every run:
//   OUTDIR/dna50m.txt    50,000,000 bytes of DNA: the FASTA files given, cleaned the way Velmor
//                        cleans them (letters upper-cased, "#" at record boundaries) and
//                        concatenated in the order given, cut at 50 Mbp; random ACGT fills
//                        whatever the files do not provide.
//   OUTDIR/repeat20m.txt 20,000,000 bytes: a random 1 Mbp ACGT unit repeated 20 times, each copy
//                        with 1,000 point changes (0.1%) at random places, a worst case for
//                        sorters that compare long shared prefixes character by character.
// usage: make_texts OUTDIR [FASTA...]
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

namespace {

constexpr std::size_t dna_length = 50000000;
constexpr std::size_t unit_length = 1000000;
constexpr int copies = 20;
constexpr int changes_per_copy = 1000;

// The raw engine output is used (not a distribution) so that the bytes do not depend on the
// standard library's implementation.
char random_base(std::mt19937& random) { return "ACGT"[random() % 4]; }

// Appends the cleaned records of one FASTA file, at most up to dna_length bytes in all.
bool append_fasta(const std::string& name, std::string& text) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::string line;
    text += '#';
    while (text.size() < dna_length && std::getline(in, line)) {
        if (!line.empty() && line[0] == '>') {
            if (text.back() != '#') text += '#';
            continue;
        }
        for (unsigned char c : line) {
            if (std::isalpha(c)) text += static_cast<char>(std::toupper(c));
        }
    }
    if (text.back() != '#') text += '#';
    return true;
}

bool write(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) std::cerr << "make_texts: cannot write " << name << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_texts OUTDIR [FASTA...]\n";
        return 1;
    }
    const std::string dir = argv[1];

    std::string dna;
    dna.reserve(dna_length + 1024 * 1024);
    for (int i = 2; i < argc && dna.size() < dna_length; ++i) {
        if (!append_fasta(argv[i], dna)) {
            std::cerr << "make_texts: cannot read " << argv[i] << "\n";
            return 1;
        }
    }
    if (dna.size() > dna_length) dna.resize(dna_length);
    const std::size_t real = dna.size();
    std::mt19937 random(20261222);
    while (dna.size() < dna_length) dna += random_base(random);
    std::cout << "dna50m.txt: " << real << " bytes from FASTA files, " << dna_length - real
              << " random\n";

    std::string unit(unit_length, 'A');
    for (char& c : unit) c = random_base(random);
    std::string repeat;
    repeat.reserve(unit_length * copies);
    for (int copy = 0; copy < copies; ++copy) {
        std::string changed = unit;
        for (int k = 0; k < changes_per_copy; ++k) {
            // A different base: one to three steps further round A, C, G, T.
            char& c = changed[random() % unit_length];
            const std::size_t base = std::string("ACGT").find(c);
            c = "ACGT"[(base + 1 + random() % 3) % 4];
        }
        repeat += changed;
    }
    std::cout << "repeat20m.txt: " << repeat.size() << " bytes, " << copies << " copies of a "
              << unit_length << " byte unit\n";

    return write(dir + "/dna50m.txt", dna) && write(dir + "/repeat20m.txt", repeat) ? 0 : 1;
}
