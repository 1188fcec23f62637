// Plain FASTA files for the bench tools: records read whole (no gzip; the scripts unpack), and
// written with 80 letters a line.
#ifndef VELMOR_BENCH_SIM_FASTA_HPP
#define VELMOR_BENCH_SIM_FASTA_HPP

#include <string>
#include <vector>

namespace sim {

struct FastaRecord {
    std::string header;  // the line after '>'
    std::string sequence;
};

// Throws std::runtime_error when the file cannot be read or holds no record.
std::vector<FastaRecord> ReadFasta(const std::string& path);

// Throws std::runtime_error when the file cannot be written.
void WriteFasta(const std::string& path, const std::vector<FastaRecord>& records);

}  // namespace sim

#endif
