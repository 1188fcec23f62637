#include "tiles/tile_file.hpp"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tiles/block_split.hpp"

namespace {

constexpr const char* kMagic = "velmor-tile";
constexpr const char* kUnknown = "-";
constexpr std::size_t kChecksumDigits = 16;

std::string Hex(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

std::string Checksum(std::uint64_t value) {
    char text[kChecksumDigits + 1];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// The lines of a tile file, taken one at a time, each split at single blanks.
class CTileLines {
  public:
    CTileLines(std::istream& in, const std::string& fileName) : m_in(in), m_fileName(fileName) {}

    [[noreturn]] void Damaged(const std::string& what) const {
        throw CTileError(m_fileName + " is damaged or not a tile file: line " +
                         std::to_string(m_number) + ": " + what + ".");
    }

    // The next line's fields; its first must be keyword, and there must be fields of them in
    // all (or at least fields, when the last one is the rest of the line).
    std::vector<std::string> Next(const char* keyword, std::size_t fields, const char* form,
                                  bool restOfLine = false) {
        std::string line;
        ++m_number;
        if (!std::getline(m_in, line) || m_in.eof())
            Damaged(std::string("expected \"") + form + "\"");
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (parts.size() + 1 < fields || !restOfLine) {
            const std::size_t blank = line.find(' ', start);
            if (blank == std::string::npos) break;
            parts.push_back(line.substr(start, blank - start));
            start = blank + 1;
        }
        parts.push_back(line.substr(start));
        if (parts.size() != fields || parts[0] != keyword) {
            Damaged(std::string("expected \"") + form + "\"");
        }
        return parts;
    }

    std::uint64_t Number(const std::string& text, std::uint64_t largest) const {
        if (text.empty() || text.size() > 20 ||
            text.find_first_not_of("0123456789") != std::string::npos) {
            Damaged("\"" + text + "\" is not a number");
        }
        errno = 0;
        const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
        if (errno != 0 || value > largest) Damaged("\"" + text + "\" is out of range");
        return value;
    }

    double Real(const std::string& text) const {
        char* stop = nullptr;
        const double value = std::strtod(text.c_str(), &stop);
        if (text.empty() || *stop != '\0' || text.find(' ') != std::string::npos ||
            std::isspace(static_cast<unsigned char>(text[0]))) {
            Damaged("\"" + text + "\" is not a number");
        }
        return value;
    }

    std::uint64_t ChecksumValue(const std::string& text) const {
        if (text.size() != kChecksumDigits ||
            text.find_first_not_of("0123456789abcdef") != std::string::npos) {
            Damaged("\"" + text + "\" is not a checksum of 16 hex digits");
        }
        return std::strtoull(text.c_str(), nullptr, 16);
    }

    void End() {
        std::string line;
        ++m_number;
        if (!std::getline(m_in, line) || m_in.eof() || line != "end") Damaged("expected \"end\"");
        ++m_number;
        if (m_in.peek() != std::char_traits<char>::eof()) Damaged("text after \"end\"");
    }

  private:
    std::istream& m_in;
    const std::string& m_fileName;
    std::uint64_t m_number = 0;  // of the line read last
};

}  // namespace

void WriteTile(std::ostream& out, const TileFile& tile) {
    out << kMagic << ' ' << tile.version << '\n';
    out << "blocks " << tile.blocks << '\n';
    out << "tile " << tile.i << ' ' << tile.j << '\n';
    for (const auto& option : tile.options) {
        out << "option " << option.first << ' ' << option.second << '\n';
    }
    out << "sequences " << tile.sequences.size() << '\n';
    for (std::size_t p = 0; p < tile.sequences.size(); ++p) {
        const TileSequence& s = tile.sequences[p];
        out << "sequence " << p << ' ' << s.inputSize << ' ';
        if (s.hasClean) {
            out << s.cleanSize << ' ' << Checksum(s.checksum);
        } else {
            out << kUnknown << ' ' << kUnknown;
        }
        out << ' ' << s.name << '\n';
    }
    out << "cells " << tile.cells.size() << '\n';
    for (const TileCell& cell : tile.cells) {
        out << "cell " << cell.row << ' ' << cell.column << ' ' << Hex(cell.distance) << ' '
            << Hex(cell.acs) << '\n';
    }
    out << "end\n";
}

TileFile ReadTile(std::istream& in, const std::string& fileName) {
    CTileLines lines(in, fileName);
    TileFile tile;
    const auto version = lines.Next(kMagic, 2, "velmor-tile VERSION");
    tile.version = static_cast<int>(lines.Number(version[1], INT32_MAX));
    if (tile.version != kTileFormatVersion) {
        throw CTileError(fileName + " has tile format version " + version[1] +
                         "; this Velmor reads version " + std::to_string(kTileFormatVersion) +
                         " only.");
    }

    tile.blocks =
        static_cast<std::uint32_t>(lines.Number(lines.Next("blocks", 2, "blocks K")[1], INT32_MAX));
    const auto ij = lines.Next("tile", 3, "tile I J");
    tile.i = static_cast<std::uint32_t>(lines.Number(ij[1], INT32_MAX));
    tile.j = static_cast<std::uint32_t>(lines.Number(ij[2], INT32_MAX));
    if (tile.blocks == 0 || tile.i > tile.j || tile.j >= tile.blocks) {
        lines.Damaged("no tile " + ij[1] + "," + ij[2] + " among " + std::to_string(tile.blocks) +
                      " blocks");
    }

    // The option names and their order are fixed; a file naming others is of another make.
    for (const std::string& name : CellOptionNames()) {
        const auto option = lines.Next("option", 3, "option NAME VALUE");
        if (option[1] != name) lines.Damaged("expected option " + name);
        tile.options.emplace_back(option[1], option[2]);
    }

    const auto count = lines.Number(lines.Next("sequences", 2, "sequences N")[1], INT32_MAX);
    if (count < tile.blocks) lines.Damaged("fewer sequences than blocks");
    std::vector<std::uint64_t> sizes;
    for (std::uint64_t p = 0; p < count; ++p) {
        const auto s = lines.Next("sequence", 6, "sequence P SIZE CLEAN XXH64 NAME", true);
        if (lines.Number(s[1], INT32_MAX) != p) lines.Damaged("sequence out of order");
        TileSequence sequence;
        sequence.inputSize = lines.Number(s[2], UINT64_MAX);
        sequence.hasClean = s[3] != kUnknown || s[4] != kUnknown;
        if (sequence.hasClean) {
            sequence.cleanSize = lines.Number(s[3], UINT64_MAX);
            sequence.checksum = lines.ChecksumValue(s[4]);
        }
        sequence.name = s[5];
        sizes.push_back(sequence.inputSize);
        tile.sequences.push_back(sequence);
    }

    // The cells must be exactly those of the tile, in the order the writer puts them.
    const CBlockSplit split(sizes, tile.blocks);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
    for (std::uint32_t row = 0; row < count; ++row) {
        for (std::uint32_t column = 0; column < count; ++column) {
            if (split.TileHolds(tile.i, tile.j, row, column)) expected.emplace_back(row, column);
        }
    }
    const auto cells = lines.Number(lines.Next("cells", 2, "cells C")[1], UINT32_MAX);
    if (cells != expected.size()) {
        lines.Damaged("tile " + std::to_string(tile.i) + "," + std::to_string(tile.j) + " has " +
                      std::to_string(expected.size()) + " cells, not " + std::to_string(cells));
    }
    for (const auto& place : expected) {
        const auto c = lines.Next("cell", 5, "cell ROW COLUMN DISTANCE ACS");
        TileCell cell;
        cell.row = static_cast<std::uint32_t>(lines.Number(c[1], UINT32_MAX));
        cell.column = static_cast<std::uint32_t>(lines.Number(c[2], UINT32_MAX));
        if (cell.row != place.first || cell.column != place.second) {
            lines.Damaged("cell " + c[1] + " " + c[2] + " where cell " +
                          std::to_string(place.first) + " " + std::to_string(place.second) +
                          " belongs");
        }
        cell.distance = lines.Real(c[3]);
        cell.acs = lines.Real(c[4]);
        tile.cells.push_back(cell);
    }
    lines.End();
    return tile;
}
