#include "tiles/tile_file.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tiles/block_split.hpp"
#include "tiles/checksum.hpp"

namespace {

constexpr const char* kMagic = "velmor-tile";
constexpr const char* kUnknown = "-";
constexpr const char* kSeal = "checksum";
constexpr std::size_t kChecksumDigits = 16;
// The shortest lines of their kind ("sequence 0 0 - - \n" and "cell 0 0" with one-digit values),
// which bound the counts a file of a given size can hold.
constexpr std::size_t kShortestSequenceLine = 18;
std::size_t ShortestCellLine(const CellLayout& layout) { return 4 + 2 * (2 + layout.Values()) + 1; }
// Longer than any number the writer puts ("%a" of a double, 20 decimal digits).
constexpr std::size_t kLongestNumber = 63;

void AppendHex(std::string& text, double value) {
    char digits[kLongestNumber + 1];
    std::snprintf(digits, sizeof digits, "%a", value);
    text += digits;
}

std::string Checksum(std::uint64_t value) {
    char text[kChecksumDigits + 1];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

std::uint64_t ChecksumOf(std::string_view bytes) {
    return ChecksumOfBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The form of a cell line: "cell ROW COLUMN" and the words of its values.
std::string CellForm(const CellLayout& layout) {
    std::string form = "cell ROW COLUMN";
    for (const CellField& field : layout.fields) form += std::string(" ") + field.form;
    if (layout.replicates > 0) form += " REPLICATE...";
    return form;
}

// Where the last line of bytes starts (0 for a single line or none).
std::size_t LastLineStart(std::string_view bytes) {
    if (bytes.size() < 2) return 0;
    const std::size_t before = bytes.rfind('\n', bytes.size() - 2);
    return before == std::string_view::npos ? 0 : before + 1;
}

// The lines of a tile file's text, taken one at a time, each split at single blanks.
class CTileLines {
  public:
    CTileLines(std::string_view text, const std::string& fileName)
        : m_text(text), m_fileName(fileName) {}

    [[noreturn]] void Damaged(const std::string& what) const { DamagedAt(m_number, what); }

    [[noreturn]] void DamagedAt(std::uint64_t line, const std::string& what) const {
        throw CTileError(m_fileName + " is damaged or not a tile file: line " +
                         std::to_string(line) + ": " + what + ".");
    }

    // Bytes read so far, and bytes left of the text.
    std::size_t Read() const { return m_at; }
    std::size_t Left() const { return m_text.size() - m_at; }
    // The text ends after its first end bytes.
    void Limit(std::size_t end) { m_text = m_text.substr(0, end); }

    // The next line's fields; its first must be keyword, and there must be fields of them in
    // all (or at least fields, when the last one is the rest of the line). The fields stay valid
    // until the next call.
    const std::vector<std::string_view>& Next(std::string_view keyword, std::size_t fields,
                                              const std::string& form, bool restOfLine = false) {
        ++m_number;
        const std::size_t end = m_text.find('\n', m_at);
        if (end == std::string_view::npos) Damaged("expected \"" + form + "\"");
        const std::string_view line = m_text.substr(m_at, end - m_at);
        m_at = end + 1;
        // Split at the first fields - 1 blanks only: a line of more fields is refused all the
        // same, and its parts take no more room than those of a right one.
        m_parts.clear();
        std::size_t start = 0;
        while (m_parts.size() + 1 < fields) {
            const std::size_t blank = line.find(' ', start);
            if (blank == std::string_view::npos) break;
            m_parts.push_back(line.substr(start, blank - start));
            start = blank + 1;
        }
        m_parts.push_back(line.substr(start));
        if (m_parts.size() != fields || m_parts[0] != keyword ||
            (!restOfLine && m_parts.back().find(' ') != std::string_view::npos)) {
            Damaged("expected \"" + form + "\"");
        }
        return m_parts;
    }

    std::uint64_t Number(std::string_view text, std::uint64_t largest) const {
        if (text.empty() || text.size() > 20 ||
            text.find_first_not_of("0123456789") != std::string_view::npos) {
            Damaged(Quoted(text) + " is not a number");
        }
        std::uint64_t value = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
        if (read.ec != std::errc() || value > largest) Damaged(Quoted(text) + " is out of range");
        return value;
    }

    double Real(std::string_view text) const {
        // The writer's hexadecimal form, read exactly and ten times as fast as by strtod, which
        // still reads every other form (decimals, "inf", "nan", what is out of range).
        const bool negative = !text.empty() && text[0] == '-';
        const std::string_view hex = text.substr(negative ? 1 : 0);
        if (hex.size() > 2 && hex[0] == '0' && hex[1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(hex[2]))) {
            double value = 0.0;
            const char* end = hex.data() + hex.size();
            const auto read = std::from_chars(hex.data() + 2, end, value, std::chars_format::hex);
            if (read.ec == std::errc() && read.ptr == end) return negative ? -value : value;
        }
        char digits[kLongestNumber + 1];
        if (text.empty() || text.size() > kLongestNumber ||
            std::isspace(static_cast<unsigned char>(text[0])) ||
            text.find('\0') != std::string_view::npos) {
            Damaged(Quoted(text) + " is not a number");
        }
        std::memcpy(digits, text.data(), text.size());
        digits[text.size()] = '\0';
        char* stop = nullptr;
        const double value = std::strtod(digits, &stop);
        if (stop != digits + text.size()) Damaged(Quoted(text) + " is not a number");
        return value;
    }

    std::uint64_t ChecksumValue(std::string_view text) const {
        if (text.size() != kChecksumDigits ||
            text.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
            Damaged(Quoted(text) + " is not a checksum of 16 hex digits");
        }
        std::uint64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value, 16);
        return value;
    }

    // At most count lines of at least shortest bytes each fit in the rest of the text.
    void Holds(std::uint64_t count, std::size_t shortest, const char* what) const {
        if (count > Left() / shortest) {
            Damaged("the file is too short to hold " + std::to_string(count) + " " + what);
        }
    }

    void End() {
        Next("end", 1, "end");
        if (Left() != 0) DamagedAt(m_number + 1, "text after \"end\"");
    }

  private:
    static std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

    std::string_view m_text;
    const std::string& m_fileName;
    std::size_t m_at = 0;        // where the next line starts
    std::uint64_t m_number = 0;  // of the line read last
    std::vector<std::string_view> m_parts;
};

// The checksum line ends the file and covers every byte before it.
void CheckSeal(std::string_view bytes, std::size_t seal, const CTileLines& lines,
               const std::string& fileName) {
    const std::string_view line = bytes.substr(seal);
    const std::string prefix = std::string(kSeal) + " ";
    const std::string_view digits = line.substr(std::min(line.size(), prefix.size()));
    if (seal < lines.Read() || line.compare(0, prefix.size(), prefix) != 0 ||
        digits.size() != kChecksumDigits + 1 || digits.back() != '\n' ||
        digits.find_first_not_of("0123456789abcdef") != kChecksumDigits) {
        // The last line, or the second when the version line is the only one.
        const std::size_t at = std::max(seal, lines.Read());
        const auto number = 1 + std::count(bytes.begin(), bytes.begin() + at, '\n');
        lines.DamagedAt(static_cast<std::uint64_t>(number), "expected \"checksum XXH64\"");
    }
    std::uint64_t expected = 0;
    std::from_chars(digits.data(), digits.data() + kChecksumDigits, expected, 16);
    if (ChecksumOf(bytes.substr(0, seal)) != expected) {
        throw CTileError(fileName + " is damaged: its content does not match its checksum.");
    }
}

}  // namespace

void WriteTile(std::ostream& out, const TileFile& tile) {
    std::string text;
    text += std::string(kMagic) + ' ' + std::to_string(tile.version) + '\n';
    text += "blocks " + std::to_string(tile.blocks) + '\n';
    text += "tile " + std::to_string(tile.i) + ' ' + std::to_string(tile.j) + '\n';
    for (const auto& option : tile.options) {
        text += "option " + option.first + ' ' + option.second + '\n';
    }
    text += "sequences " + std::to_string(tile.sequences.size()) + '\n';
    for (std::size_t p = 0; p < tile.sequences.size(); ++p) {
        const TileSequence& s = tile.sequences[p];
        text += "sequence " + std::to_string(p) + ' ' + std::to_string(s.inputSize) + ' ';
        if (s.hasClean) {
            text += std::to_string(s.cleanSize) + ' ' + Checksum(s.checksum);
        } else {
            text += std::string(kUnknown) + ' ' + kUnknown;
        }
        text += ' ' + s.name + '\n';
    }
    text += "cells " + std::to_string(tile.cells.size()) + '\n';
    const CellLayout layout = LayoutOf(tile.options);
    for (const TileCell& cell : tile.cells) {
        text += "cell " + std::to_string(cell.row) + ' ' + std::to_string(cell.column);
        for (const CellField& field : layout.fields) {
            text += ' ';
            AppendHex(text, cell.*field.value);
        }
        for (std::uint32_t r = 0; r < layout.replicates; ++r) {
            text += ' ';
            AppendHex(text, cell.replicates.at(r));
        }
        text += '\n';
    }
    text += "end\n";
    out << text << kSeal << ' ' << Checksum(ChecksumOf(text)) << '\n';
}

TileFile ReadTile(std::string_view bytes, const std::string& fileName) {
    CTileLines lines(bytes, fileName);
    TileFile tile;
    const auto& version = lines.Next(kMagic, 2, "velmor-tile VERSION");
    tile.version = static_cast<int>(lines.Number(version[1], INT32_MAX));
    if (tile.version != kTileFormatVersion) {
        throw CTileError(fileName + " has tile format version " + std::string(version[1]) +
                         "; this Velmor reads version " + std::to_string(kTileFormatVersion) +
                         " only.");
    }
    const std::size_t seal = LastLineStart(bytes);
    CheckSeal(bytes, seal, lines, fileName);
    lines.Limit(seal);

    tile.blocks =
        static_cast<std::uint32_t>(lines.Number(lines.Next("blocks", 2, "blocks K")[1], INT32_MAX));
    const auto& ij = lines.Next("tile", 3, "tile I J");
    tile.i = static_cast<std::uint32_t>(lines.Number(ij[1], INT32_MAX));
    tile.j = static_cast<std::uint32_t>(lines.Number(ij[2], INT32_MAX));
    if (tile.blocks == 0 || tile.i > tile.j || tile.j >= tile.blocks) {
        lines.Damaged("no tile " + std::string(ij[1]) + "," + std::string(ij[2]) + " among " +
                      std::to_string(tile.blocks) + " blocks");
    }

    // The option names and their order are fixed; a file naming others is of another make. The
    // values that shape the cells are held to what a run writes before they are used.
    for (const std::string& name : CellOptionNames()) {
        const auto& option = lines.Next("option", 3, "option NAME VALUE");
        if (option[1] != name) lines.Damaged("expected option " + name);
        const std::string_view value = option[2];
        const bool valid =
            name == "model"      ? value == kAbsentOption || value == "raw" || value == "jc"
            : name == "fraction" ? value == "0" || value == "1"
            : name == "bootstrap"
                ? value == kAbsentOption ||
                      (value != "0" && value.size() < 10 &&
                       value.find_first_not_of("0123456789") == std::string_view::npos)
                : true;
        if (!valid) lines.Damaged("option " + name + " cannot be " + std::string(value));
        tile.options.emplace_back(name, std::string(value));
    }
    const CellLayout layout = LayoutOf(tile.options);

    const auto count = lines.Number(lines.Next("sequences", 2, "sequences N")[1], INT32_MAX);
    lines.Holds(count, kShortestSequenceLine, "sequences");
    if (count < tile.blocks) lines.Damaged("fewer sequences than blocks");
    std::vector<std::uint64_t> sizes;
    sizes.reserve(count);
    tile.sequences.reserve(count);
    for (std::uint64_t p = 0; p < count; ++p) {
        const auto& s = lines.Next("sequence", 6, "sequence P SIZE CLEAN XXH64 NAME", true);
        if (lines.Number(s[1], INT32_MAX) != p) lines.Damaged("sequence out of order");
        TileSequence sequence;
        sequence.inputSize = lines.Number(s[2], UINT64_MAX);
        sequence.hasClean = s[3] != kUnknown || s[4] != kUnknown;
        if (sequence.hasClean) {
            sequence.cleanSize = lines.Number(s[3], UINT64_MAX);
            sequence.checksum = lines.ChecksumValue(s[4]);
        }
        sequence.name = std::string(s[5]);
        sizes.push_back(sequence.inputSize);
        tile.sequences.push_back(std::move(sequence));
    }

    // The cells must be exactly those of the tile, in the order the writer puts them (rows
    // ascending, then columns): the rows of block I by the columns of block J, then for a tile
    // between two blocks the rows of block J by the columns of block I.
    const CBlockSplit split(sizes, tile.blocks);
    const std::uint64_t rowsI = split.End(tile.i) - split.Begin(tile.i);
    const std::uint64_t rowsJ = split.End(tile.j) - split.Begin(tile.j);
    const std::uint64_t expected = rowsI * rowsJ * (tile.i == tile.j ? 1 : 2);
    const auto cells = lines.Number(lines.Next("cells", 2, "cells C")[1], UINT64_MAX);
    lines.Holds(cells, ShortestCellLine(layout), "cells");
    if (cells != expected) {
        lines.Damaged("tile " + std::to_string(tile.i) + "," + std::to_string(tile.j) + " has " +
                      std::to_string(expected) + " cells, not " + std::to_string(cells));
    }
    tile.cells.reserve(cells);
    const std::string form = CellForm(layout);
    const auto readCells = [&](std::uint32_t rowBlock, std::uint32_t columnBlock) {
        for (std::uint32_t row = split.Begin(rowBlock); row < split.End(rowBlock); ++row) {
            for (std::uint32_t column = split.Begin(columnBlock); column < split.End(columnBlock);
                 ++column) {
                const auto& c = lines.Next("cell", 3 + layout.Values(), form);
                TileCell cell;
                cell.row = static_cast<std::uint32_t>(lines.Number(c[1], UINT32_MAX));
                cell.column = static_cast<std::uint32_t>(lines.Number(c[2], UINT32_MAX));
                if (cell.row != row || cell.column != column) {
                    lines.Damaged("cell " + std::string(c[1]) + " " + std::string(c[2]) +
                                  " where cell " + std::to_string(row) + " " +
                                  std::to_string(column) + " belongs");
                }
                const auto value = [&](std::size_t at, CellValue kind, const char* noun) {
                    const double read = lines.Real(c[at]);
                    if (!IsCellValue(layout, kind, read))
                        lines.Damaged(std::string(noun) + " cannot be " + std::string(c[at]));
                    return read;
                };
                for (std::size_t f = 0; f < layout.fields.size(); ++f) {
                    const CellField& field = layout.fields[f];
                    cell.*field.value = value(3 + f, field.kind, field.noun);
                }
                cell.replicates.resize(layout.replicates);
                for (std::uint32_t r = 0; r < layout.replicates; ++r) {
                    cell.replicates[r] =
                        value(3 + layout.fields.size() + r, CellValue::distance, "a replicate");
                }
                tile.cells.push_back(std::move(cell));
            }
        }
    };
    readCells(tile.i, tile.j);
    if (tile.i != tile.j) readCells(tile.j, tile.i);
    lines.End();
    return tile;
}
