// What a file given as FASTA really holds, found before any work: a compressed format Velmor
// does not read, FASTQ, GenBank or EMBL, binary bytes, no sequence at all, or protein. A run that
// took such a file would report a distance, and success, for bytes that are no genome.
#ifndef VELMOR_INPUT_CHECKS_INPUT_INSPECTION_HPP
#define VELMOR_INPUT_CHECKS_INPUT_INSPECTION_HPP

#include <cstdint>
#include <string>

namespace velmor {

enum class InputKind {
    fasta,       // FASTA text (plain or gzip) with sequence letters
    unopenable,  // cannot be opened: error holds the system's reason
    folder,      // a folder
    notRegular,  // neither a regular file nor a folder (a device, a socket)
    unreadable,  // opened, and reading failed (the system's error): problem holds what went wrong
    damaged,     // gzip data that is damaged or cut short: problem holds which
    xz,          // xz magic bytes
    bzip2,       // bzip2 magic bytes
    zstd,        // zstd magic bytes
    fakeGzip,    // named .gz, and its bytes are neither gzip data nor text
    fastq,       // first non-blank byte "@", third line of the record "+"
    genbank,     // first line "LOCUS"
    embl,        // first line "ID   "
    nulBytes,    // text with NUL bytes
    noLetters,   // no sequence letters: empty, or headers only
    protein,     // fewer than kDnaShare of the letters are A, C, G, T, U or N
};

// The share of letters that must be A, C, G, T, U or N (any case) for a DNA sequence.
constexpr double kDnaShare = 0.9;

struct InputFindings {
    InputKind kind = InputKind::fasta;
    int error = 0;                 // unopenable: errno
    std::string problem;           // unreadable: the reader's words
    std::uint64_t letters = 0;     // letters of the sequence lines
    std::uint64_t dnaLetters = 0;  // of those, A, C, G, T, U and N
};

// Reads the file (gzip decompressed) once, its first `window` bytes of text at most (all of it
// by default). Formats are told by the start; NUL bytes, letters and protein within the window,
// and a window without letters that did not reach the end says nothing (fasta). Never throws
// but for memory.
InputFindings InspectInput(const std::string& file, std::uint64_t window = ~std::uint64_t{0});

// Whether a kind is one of the formats or encodings that are no FASTA at all (compressed
// otherwise, FASTQ, GenBank or EMBL), which no run may take as letters.
bool IsOtherFormat(InputKind kind);

// The finding in words, for messages: "is xz-compressed, which velmor does not read: decompress
// it (xz -d FILE)" and so on, after the file's name. The kinds fasta and protein need the
// caller's hint for what to do, which differs between the two front doors.
std::string FindingText(const InputFindings& findings, const std::string& shownName);

}  // namespace velmor

#endif
