// PHYLIP square matrix reader and writer, side by side so that the two keep to one format.
#include "phylip_matrix.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sim {
namespace {

// Splits at white space, which includes a carriage return, so CRLF files need no special care.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The whole word must be a number: "0.12" passes and "0.12x" fails. strtod also takes "nan" and
// "inf". The value is overwritten even on failure.
bool ParseNumber(const std::string& word, double& value) {
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0';
}

[[noreturn]] void Malformed(const std::string& what) {
    throw std::runtime_error("PHYLIP matrix: " + what);
}

}  // namespace

// A linear search; of duplicate names the first one wins.
int DistanceMatrix::IndexOf(const std::string& name) const {
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k] == name) return static_cast<int>(k);
    }
    return -1;
}

bool ReadPhylipMatrix(std::istream& in, DistanceMatrix& matrix) {
    std::string line;
    std::vector<std::string> words;
    // Blank lines before a matrix are skipped; running out of input here is the normal end of the
    // file, while later it is an error.
    while (words.empty()) {
        if (!std::getline(in, line)) return false;
        words = Words(line);
    }
    double count_value = 0.0;
    // The count must stand alone on its line and be a whole number: 2.5 fails, and so does nan,
    // which never equals its own floor.
    if (words.size() != 1 || !ParseNumber(words[0], count_value) || count_value < 1 ||
        count_value != std::floor(count_value)) {
        Malformed("a count expected, not \"" + line + "\"");
    }
    const auto n = static_cast<std::size_t>(count_value);
    matrix.names.assign(n, "");
    matrix.cells.assign(n * n, 0.0);
    for (std::size_t row = 0; row < n; ++row) {
        words.clear();
        while (words.empty()) {
            if (!std::getline(in, line)) Malformed("row " + std::to_string(row + 1) + " missing");
            words = Words(line);
        }
        std::size_t next = 1;
        double value = 0.0;
        // A label run into its first number leaves n words where label and numbers would make n +
        // 1. For n = 3, "abcdefghij0.12 0.3 0.4" is split, whereas "contig00012345 0 0.3 0.4" has
        // four words and keeps its label whole, though its tail reads as a number.
        if (words[0].size() > 10 && ParseNumber(words[0].substr(10), value) && words.size() == n) {
            matrix.names[row] = words[0].substr(0, 10);
            words[0] = words[0].substr(10);
            // The first word now holds a number, so reading starts there and not after it.
            next = 0;
        } else {
            matrix.names[row] = words[0];
        }
        std::size_t column = 0;
        // Takes numbers from as many lines as the row needs; continuation lines carry no label,
        // hence the restart at word 0.
        for (;;) {
            for (; next < words.size(); ++next) {
                // Checked before storing, as one more number would land in the next row or past
                // the end of the cells.
                if (column == n) Malformed("row " + matrix.names[row] + " has too many numbers");
                if (!ParseNumber(words[next], value)) {
                    Malformed("row " + matrix.names[row] + ": \"" + words[next] + "\"");
                }
                matrix.At(row, column++) = value;
            }
            if (column == n) break;
            if (!std::getline(in, line)) Malformed("row " + matrix.names[row] + " cut short");
            words = Words(line);
            next = 0;
        }
    }
    return true;
}

std::vector<DistanceMatrix> ReadPhylipMatrices(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<DistanceMatrix> matrices;
    DistanceMatrix matrix;
    // Adds the path to errors that otherwise name just the row. The same matrix object serves each
    // round, since reading resets its names and cells.
    try {
        while (ReadPhylipMatrix(in, matrix)) matrices.push_back(matrix);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
    if (matrices.empty()) throw std::runtime_error(path + ": no matrix");
    return matrices;
}

void WritePhylipMatrix(std::ostream& out, const DistanceMatrix& matrix) {
    const std::size_t n = matrix.Size();
    out << n << "\n";
    char cell[40];
    for (std::size_t row = 0; row < n; ++row) {
        std::string line = matrix.names[row];
        // Pads short labels but never cuts long ones; the blank that starts each cell keeps label
        // and number apart either way.
        if (line.size() < 10) line.resize(10, ' ');
        for (std::size_t column = 0; column < n; ++column) {
            std::snprintf(cell, sizeof cell, " %.8g", matrix.At(row, column));
            line += cell;
        }
        out << line << "\n";
    }
}

}  // namespace sim
