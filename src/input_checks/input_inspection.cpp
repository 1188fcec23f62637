/*
 * Judges a file in two stages. The raw first bytes, read through a plain descriptor, settle what
 * needs no decoding: folders, special files and the magic numbers of other compressors. What
 * passes is opened again through CFastaSource, whose text goes chunk by chunk through
 * TextScan::Take, and TextScan::End then picks the kind from the state gathered. InputKind::fasta
 * doubles as "nothing else found yet", so the inspection goes on only while the kind is still
 * fasta. FindingText turns the result into a message and relies on the error, problem and letter
 * counts that were filled in for that kind.
 */
#include "input_checks/input_inspection.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "sequences/fasta_source.hpp"

namespace velmor {
namespace {

constexpr std::size_t kChunk = 1 << 16;
// Bytes from the start in which a control byte (not a blank) shows that a file is not text.
constexpr std::size_t kTextWindow = 4096;

bool StartsWith(const unsigned char* bytes, std::size_t size, const char* magic, std::size_t n) {
    return size >= n && std::memcmp(bytes, magic, n) == 0;
}

// The name must be longer than the suffix: a file called just ".gz" does not count.
bool EndsWithGz(const std::string& name) {
    return name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0;
}

bool IsControl(unsigned char byte) {
    return (byte < 0x20 && std::strchr("\t\n\v\f\r", byte) == nullptr) || byte == 0x7f;
}

// Ask IsLetter first: strchr also matches the closing NUL of its string, so byte 0 would count as
// DNA here.
bool IsDnaLetter(unsigned char byte) { return std::strchr("ACGTUNacgtun", byte) != nullptr; }

bool IsLetter(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The raw bytes at the start of the file, for the magic numbers of other compressors.
InputFindings LookAtStart(const std::string& file, std::vector<unsigned char>& start) {
    InputFindings findings;
    // The type is known only after fstat, so the open itself must not wait: without O_NONBLOCK, a
    // pipe with no writer would block here.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        findings.kind = InputKind::unopenable;
        findings.error = errno;
        return findings;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        findings.kind = InputKind::unopenable;
        // Taken before close, which may set errno itself.
        findings.error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        findings.kind = InputKind::folder;
    } else if (!S_ISREG(status.st_mode)) {
        // A pipe would be drained here, before the run could read it.
        findings.kind = InputKind::notRegular;
    } else {
        start.resize(kTextWindow);
        const ssize_t got = pread(fd, start.data(), start.size(), 0);
        // A failed or empty read leaves no bytes, so no magic number matches and InspectInput goes
        // on to read the file through CFastaSource.
        start.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    close(fd);
    return findings;
}

// Follows the lines of the text: the shape of its first record, and its letters.
class TextScan {
  public:
    // Can be called with chunks cut anywhere: the line under way, its number and whether it is a
    // header are members, so a line split between two calls is followed as one.
    void Take(const unsigned char* bytes, std::size_t size, InputFindings& findings) {
        for (std::size_t k = 0; k < size; ++k) {
            const unsigned char byte = bytes[k];
            if (byte == 0) m_nul = true;
            // In "\r\n" the "\r" ends the line and the "\n" finds nothing under way, so the pair
            // counts as one line end.
            if (byte == '\n' || byte == '\r') {
                EndLine();
                continue;
            }
            if (m_atLineStart) StartLine(byte);
            // End looks at 5 bytes of the first line and one of the third, so 8 bytes of each
            // early line are enough and a sequence on one huge line costs no memory.
            if (m_lineNumber <= 4 && m_line.size() < 8) m_line.push_back(static_cast<char>(byte));
            if (!m_header && IsLetter(byte)) {
                ++findings.letters;
                if (IsDnaLetter(byte)) ++findings.dnaLetters;
            }
        }
    }

    // Call once, after the last Take. The order of the tests matters: FASTQ, GenBank and EMBL text
    // also has letters, many of them not DNA, so the formats must be told before the letters are
    // weighed. If no test holds, the kind stays fasta.
    void End(InputFindings& findings) {
        // The last line may have no line end; without this, a text that stops right after the "+"
        // line of its first record would not be seen as FASTQ.
        EndLine();
        if (m_nul) {
            findings.kind = InputKind::nulBytes;
        } else if (m_first == '@' && m_thirdIsPlus) {
            findings.kind = InputKind::fastq;
        } else if (m_firstLine.compare(0, 5, "LOCUS") == 0) {
            findings.kind = InputKind::genbank;
        } else if (m_firstLine.compare(0, 5, "ID   ") == 0) {
            findings.kind = InputKind::embl;
        } else if (findings.letters == 0) {
            findings.kind = InputKind::noLetters;
        } else if (static_cast<double>(findings.dnaLetters) <
                   kDnaShare * static_cast<double>(findings.letters)) {
            // With kDnaShare 0.9, 899 DNA letters out of 1000 end here, while 900 pass.
            findings.kind = InputKind::protein;
        }
    }

  private:
    // Runs at the first byte of a line, so an empty line never gets a number.
    void StartLine(unsigned char byte) {
        m_atLineStart = false;
        // Blank lines before the first record do not count as its lines.
        if (m_first == 0 && byte != ' ' && byte != '\t') m_first = static_cast<char>(byte);
        if (m_first != 0) ++m_lineNumber;
        // In a text that starts with "@", the odd lines are the read names and the "+" lines;
        // their letters are no sequence and must not be counted.
        m_header = byte == '>' || byte == ';' || (m_first == '@' && m_lineNumber % 2 == 1);
    }

    void EndLine() {
        // Still at a line start means an empty line, which must not overwrite what the first or
        // third line showed.
        if (!m_atLineStart) {
            if (m_lineNumber == 1) m_firstLine = m_line;
            if (m_lineNumber == 3) m_thirdIsPlus = !m_line.empty() && m_line[0] == '+';
        }
        m_line.clear();
        m_atLineStart = true;
        m_header = false;
    }

    bool m_nul = false;
    bool m_atLineStart = true;
    bool m_header = false;
    char m_first = 0;                // the first non-blank byte of the text
    std::uint64_t m_lineNumber = 0;  // of the line under way, from the first non-blank one
    std::string m_line;              // the first bytes of the line under way
    std::string m_firstLine;
    bool m_thirdIsPlus = false;
};

}  // namespace

InputFindings InspectInput(const std::string& file, std::uint64_t window) {
    std::vector<unsigned char> start;
    InputFindings findings = LookAtStart(file, start);
    if (findings.kind != InputKind::fasta) return findings;
    const unsigned char* bytes = start.data();
    const std::size_t size = start.size();
    // The literal is split because "\xfd7" would be read as one hex escape. The length is given
    // since the magic number ends in a NUL that must match too.
    if (StartsWith(bytes, size,
                   "\xfd"
                   "7zXZ\0",
                   6))
        findings.kind = InputKind::xz;
    // The fourth byte is the block size digit of bzip2; asking for it makes it less likely that
    // plain text starting with "BZh" is taken for bzip2.
    if (StartsWith(bytes, size, "BZh", 3) && size > 3 && bytes[3] >= '1' && bytes[3] <= '9')
        findings.kind = InputKind::bzip2;
    if (StartsWith(bytes, size, "\x28\xb5\x2f\xfd", 4)) findings.kind = InputKind::zstd;
    if (findings.kind != InputKind::fasta) return findings;
    // Plain text under a .gz name is let through, as only a control byte among the first
    // kTextWindow bytes makes it fakeGzip.
    if (EndsWithGz(file) && !StartsWith(bytes, size, "\x1f\x8b", 2)) {
        for (std::size_t k = 0; k < size; ++k) {
            if (IsControl(bytes[k])) {
                findings.kind = InputKind::fakeGzip;
                return findings;
            }
        }
    }

    CFastaSource in;
    if (!in.Open(file)) {
        findings.kind = InputKind::unopenable;
        // FindingText prints this error through strerror, so a failure that left errno at 0 still
        // needs a reason to show.
        findings.error = errno != 0 ? errno : EACCES;
        return findings;
    }
    std::vector<char> buffer(kChunk);
    TextScan scan;
    std::uint64_t seen = 0;
    bool whole = true;
    for (;;) {
        // Tested before reading, so a text that ends exactly at the window counts as not read
        // whole. A window of 0 reads nothing and leaves the kind at fasta.
        if (seen >= window) {
            whole = false;
            break;
        }
        // Cleared before each read, so that after the loop errno tells of the last read and not of
        // some earlier call.
        errno = 0;
        // The last read is cut to what the window has left: with a window of 100000 and full
        // reads, 65536 bytes come first and then 34464.
        const std::size_t got = in.Read(
            buffer.data(),
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), window - seen)));
        if (got == 0) break;
        seen += got;
        scan.Take(reinterpret_cast<const unsigned char*>(buffer.data()), got, findings);
    }
    // Comes before End: text that broke off must not be judged by the part that was read.
    if (in.Problem() != nullptr) {
        // A failed read sets errno; zlib's verdict on the data does not.
        findings.kind = errno != 0 ? InputKind::unreadable : InputKind::damaged;
        findings.error = errno;
        findings.problem = in.Problem();
        return findings;
    }
    scan.End(findings);
    // The window may have ended inside a long header, with the sequence still to come, so a lack
    // of letters proves nothing here.
    if (!whole && findings.kind == InputKind::noLetters) findings.kind = InputKind::fasta;
    return findings;
}

bool IsOtherFormat(InputKind kind) {
    switch (kind) {
        case InputKind::xz:
        case InputKind::bzip2:
        case InputKind::zstd:
        case InputKind::fakeGzip:
        case InputKind::fastq:
        case InputKind::genbank:
        case InputKind::embl:
            return true;
        // Kinds not listed give false, so a new format has to be added above to be refused as one.
        default:
            return false;
    }
}

std::string FindingText(const InputFindings& findings, const std::string& name) {
    // Without a default label, compilers that check switches over enums can point out a kind that
    // has no message yet.
    switch (findings.kind) {
        case InputKind::fasta:
            return name + " is FASTA";
        case InputKind::unopenable:
            return "cannot open " + name + ": " + std::strerror(findings.error) +
                   (findings.error == ENOENT ? "; check the name and the folder"
                                             : "; check its permissions");
        case InputKind::folder:
            return name + " is a folder, not a FASTA file; give the FASTA files in it (" + name +
                   "/*.fa)";
        case InputKind::notRegular:
            return name + " is neither a regular file nor a folder; give a FASTA file";
        case InputKind::unreadable:
            return "cannot read " + name + ": " + std::strerror(findings.error) +
                   "; check the disk or the file system";
        case InputKind::damaged:
            return name + " holds damaged gzip data (" + findings.problem +
                   "); download it again, or test it with gzip -t";
        case InputKind::xz:
            return name +
                   " is xz-compressed, which velmor does not read; decompress it (xz -d) "
                   "or compress it with gzip";
        case InputKind::bzip2:
            return name +
                   " is bzip2-compressed, which velmor does not read; decompress it "
                   "(bunzip2) or compress it with gzip";
        case InputKind::zstd:
            return name +
                   " is zstd-compressed, which velmor does not read; decompress it "
                   "(zstd -d) or compress it with gzip";
        case InputKind::fakeGzip:
            return name +
                   " is named .gz but holds neither gzip data nor text; check that it "
                   "downloaded whole and is what its name says";
        case InputKind::fastq:
            return name +
                   " is FASTQ (reads with qualities), not FASTA; assemble the reads, or "
                   "convert long reads to FASTA (seqtk seq -a)";
        case InputKind::genbank:
            return name +
                   " is GenBank (LOCUS header), not FASTA; convert it to FASTA first "
                   "(seqret, or Biopython's SeqIO)";
        case InputKind::embl:
            return name +
                   " is EMBL (ID header), not FASTA; convert it to FASTA first (seqret, "
                   "or Biopython's SeqIO)";
        case InputKind::nulBytes:
            return name +
                   " holds NUL bytes, so it is not FASTA text; check that it is not a "
                   "binary or damaged file";
        case InputKind::noLetters:
            return name + " holds no sequence letters (empty, or headers only)";
        case InputKind::protein: {
            // End sets protein only when letters is not 0, so the division holds. The cast cuts
            // the fraction off: 899 of 1000 shows as 89%, below the 90% needed, where rounding
            // would show 90%.
            const auto percent =
                static_cast<unsigned>(100.0 * static_cast<double>(findings.dnaLetters) /
                                      static_cast<double>(findings.letters));
            return name + " looks like protein: " + std::to_string(percent) +
                   "% of its letters are A, C, G, T, U or N (" +
                   std::to_string(static_cast<unsigned>(kDnaShare * 100)) + "% needed)";
        }
    }
    return name;
}

}  // namespace velmor
