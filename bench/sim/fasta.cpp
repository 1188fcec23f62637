// FASTA reader and writer, side by side.
#include "fasta.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace sim {

// Lines are joined as they stand, so a sequence broken at any width comes back whole; text before
// the first header is dropped.
std::vector<FastaRecord> ReadFasta(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<FastaRecord> records;
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends would otherwise leave a carriage return in headers and
        // sequences.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '>') {
            records.push_back(FastaRecord{line.substr(1), ""});
        } else if (!records.empty()) {
            records.back().sequence += line;
        }
    }
    if (records.empty()) throw std::runtime_error(path + ": no FASTA record");
    return records;
}

void WriteFasta(const std::string& path, const std::vector<FastaRecord>& records) {
    std::ofstream out(path);
    for (const FastaRecord& record : records) {
        out << '>' << record.header << '\n';
        // 200 letters go out as lines of 80, 80 and 40; an empty sequence leaves just its header.
        for (std::size_t k = 0; k < record.sequence.size(); k += 80) {
            out.write(record.sequence.data() + k,
                      static_cast<std::streamsize>(
                          std::min<std::size_t>(80, record.sequence.size() - k)));
            out << '\n';
        }
    }
    // Flushing first pushes out buffered text, so that a late write error shows in the check
    // below.
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace sim
