// Loading a pair and measuring it. Matching runs on the fast index of B; the plain bisection
// over B's suffix array, one character at a time, is kept beside it, simple on purpose, as the
// reference that the fast matching is checked against.
#include "engine/pw_distance_calculator.hpp"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>

#include "engine/fasta_cleaner.hpp"
#include "engine/strand_transform.hpp"
#include "suffix_array/checker.hpp"
#include "suffix_array/make_sa.hpp"
#include "suffix_array/progress_line.hpp"

namespace {

constexpr unsigned char kSeparator = '#';

[[noreturn]] void Fail(const std::string& message, const char* payload) {
    std::cout << "CPWDistanceCalculator: " << message << std::endl;
    throw payload;
}

// Size in bytes of the file open in stream, which is left at its start.
std::uint64_t StreamSize(std::ifstream& stream) {
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

// Reads a clean file whole into a new array; length receives its size.
std::unique_ptr<unsigned char[]> ReadCleanFile(const std::string& name, std::uint32_t& length) {
    // A name holding a NUL byte would be cut short at it and open another file.
    std::ifstream in;
    if (name.find('\0') == std::string::npos) in.open(name, std::ios::in | std::ios::binary);
    if (!in.is_open()) Fail("Problem opening clean file " + name, " problem opening clean file");
    const std::uint64_t size = StreamSize(in);
    if (!in || size > longest_text) {
        Fail("Clean file " + name + " is too large (" + std::to_string(size) +
                 " bytes); texts must be smaller than 2147483647 bytes.",
             " clean file too large");
    }
    std::unique_ptr<unsigned char[]> text(new unsigned char[size]);
    in.read(reinterpret_cast<char*>(text.get()), static_cast<std::streamsize>(size));
    if (static_cast<std::uint64_t>(in.gcount()) != size) {
        Fail("Problem reading clean file " + name, " problem reading clean file");
    }
    length = static_cast<std::uint32_t>(size);
    return text;
}

// Size of the named file, or -1 when it cannot be opened.
std::int64_t FileSize(const std::string& name) {
    std::ifstream in(name, std::ios::in | std::ios::binary);
    if (!in.is_open()) return -1;
    return static_cast<std::int64_t>(StreamSize(in));
}

// Reads the m little-endian 32-bit entries of a suffix array file of exactly 4 x m bytes.
std::unique_ptr<std::int32_t[]> ReadSuffixArray(const std::string& name, std::uint32_t m) {
    const std::uint64_t bytes = 4u * static_cast<std::uint64_t>(m);
    std::ifstream in(name, std::ios::in | std::ios::binary);
    if (!in.is_open() || StreamSize(in) != bytes) {
        Fail("Problem reading suffix array file " + name, " problem reading suffix array file");
    }
    std::unique_ptr<std::int32_t[]> entries(new std::int32_t[m]);
    in.read(reinterpret_cast<char*>(entries.get()), static_cast<std::streamsize>(bytes));
    if (static_cast<std::uint64_t>(in.gcount()) != bytes) {
        Fail("Problem reading suffix array file " + name, " problem reading suffix array file");
    }
    const std::uint32_t probe = 1;
    if (*reinterpret_cast<const unsigned char*>(&probe) != 1) {
        for (std::uint32_t k = 0; k < m; ++k) {
            const auto* b = reinterpret_cast<const unsigned char*>(&entries[k]);
            entries[k] =
                static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                          std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
        }
    }
    return entries;
}

// Whether sa[0..m-1] is the suffix array of text[0..m-1]. A file of the right size can still
// hold something else (damaged on disk, or built for an older clean file of the same length);
// matching over it would read outside B or measure wrong lengths.
bool IsSuffixArrayOf(const unsigned char* text, std::uint32_t m, const std::int32_t* sa) {
    try {
        check_suffix_array(text, text + m, sa, sa + m);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// With --dna-only a sequence without any of the letters compared has no distance to anything.
[[noreturn]] void BailOutWithoutDnaLetters(const std::string& sequenceFile) {
    std::cout << "CPWDistanceCalculator: " << sequenceFile
              << " holds no A, C, G, T or U to compare with --dna-only. Bailing out..."
              << std::endl;
    std::exit(1);
}

}  // namespace

CPWDistanceCalculator::FileStamp CPWDistanceCalculator::StampOf(const std::string& name) {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) return {};
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_ctim.tv_sec),
            static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

CPWDistanceCalculator::CPWDistanceCalculator(gengetopt_args_info& options) : m_options(options) {}

CPWDistanceCalculator::~CPWDistanceCalculator() { Reset(); }

void CPWDistanceCalculator::Reset() {
    m_lo = m_hi = 0;
    m_lenA = m_lenB = m_pos = 0;
    m_measuredLenA = m_measuredLenB = 0;
    m_total = 0;
    m_index.reset();
    m_seqA.reset();
    m_seqB.reset();
    m_suffixArray.reset();
}

void CPWDistanceCalculator::Load(std::string seqA, std::string seqB) {
    Reset();
    const std::string cleanA = seqA + ".cln";
    const std::string cleanB = seqB + ".cln";
    const CompareForm form = CompareFormOf(m_options);
    const std::string arrayBase = SearchedArrayBase(cleanB, form);
    const std::string arrayB = arrayBase + ".array";
    CFastaCleaner cleaner;

    std::cout << "Reading files: " << seqA << " (seq A) and " << seqB << " (seq B)." << std::endl;
    if (seqA == seqB) return;

    if (m_options.clean_override_given != 0) {
        std::cout << "clean overidden." << std::flush;
    } else {
        std::cout << "cleaning fasta." << std::flush;
        cleaner(seqA);
        cleaner(seqB);
    }

    std::uint32_t lenA = 0;
    std::uint32_t lenB = 0;
    std::unique_ptr<unsigned char[]> textA = ReadCleanFile(cleanA, lenA);
    std::unique_ptr<unsigned char[]> textB = ReadCleanFile(cleanB, lenB);
    std::uint64_t measuredB = lenB;
    if (form.dnaOnly) {
        if (MakeDnaOnly(textA.get(), lenA) == 0) BailOutWithoutDnaLetters(seqA);
        measuredB = CountDnaLetters(textB.get(), lenB);
        if (measuredB == 0) BailOutWithoutDnaLetters(seqB);
    }
    if (SearchedLength(lenB, form) > longest_text) {
        Fail("Clean file " + cleanB + " is too large to search both strands of (" +
                 std::to_string(lenB) +
                 " bytes); such texts must be smaller than 1073741823 bytes.",
             " clean file too large");
    }
    textB = SearchedText(std::move(textB), lenB, form);

    // A file of the wrong size is left over from an interrupted write or an older clean file,
    // and one of the right size may not hold B's suffix array either; such files are rebuilt
    // rather than read past their end or trusted. Each file is checked once per run: one built
    // here was checked before it was written, and one that is still the file checked at an
    // earlier pair needs no second look.
    auto build = [&]() {
        if (make_sa(lenB, textB.get(), arrayBase.c_str()) != 0) {
            Fail("Encountring problem creating Suffix array for " + cleanB,
                 " problem creating new suffix array file");
        }
        m_checkedArrays[arrayB] = StampOf(arrayB);
    };
    if (FileSize(arrayB) != 4 * static_cast<std::int64_t>(lenB)) build();
    std::unique_ptr<std::int32_t[]> suffixArray = ReadSuffixArray(arrayB, lenB);
    const auto checked = m_checkedArrays.find(arrayB);
    if (checked == m_checkedArrays.end() || !(checked->second == StampOf(arrayB))) {
        if (IsSuffixArrayOf(textB.get(), lenB, suffixArray.get())) {
            m_checkedArrays[arrayB] = StampOf(arrayB);
        } else {
            suffixArray.reset();
            build();
            suffixArray = ReadSuffixArray(arrayB, lenB);
        }
    }

    m_seqA = std::move(textA);
    m_seqB = std::move(textB);
    m_suffixArray = std::move(suffixArray);
    m_lenA = lenA;
    m_lenB = lenB;
    m_measuredLenB = measuredB;
    std::cout << "Done reading. " << std::endl;
}

bool CPWDistanceCalculator::NarrowInterval(std::uint32_t k) {
    std::uint32_t lo = m_lo;
    std::uint32_t hi = m_hi;
    std::uint32_t mid = (lo + hi) / 2;
    while (!(hi < lo || hi == static_cast<std::uint32_t>(-1))) {
        const std::uint32_t start = static_cast<std::uint32_t>(m_suffixArray[mid]);
        int order = 0;  // A's side against B's: -1 smaller, 1 greater
        for (std::uint32_t t = 0; t <= k; ++t) {
            if (start + t >= m_lenB) {
                order = 1;  // B ended first: its side is the smaller
                break;
            }
            const unsigned char a = m_seqA[m_pos + t];
            const unsigned char b = m_seqB[start + t];
            if (a != b) {
                order = a < b ? -1 : 1;
                break;
            }
        }
        if (order == 0) {
            m_lo = lo;
            m_hi = hi;
            return true;
        }
        if (order < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
        mid = (lo + hi) / 2;
    }
    return false;
}

std::uint32_t CPWDistanceCalculator::LongestMatch() {
    m_lo = 0;
    m_hi = m_lenB - 1;
    std::uint32_t k = 0;
    while (m_pos + k != m_lenA && m_seqA[m_pos + k] != kSeparator && NarrowInterval(k)) ++k;
    return k;
}

void CPWDistanceCalculator::ComputeMatches() {
    if (!m_index) m_index = std::make_unique<CMatchIndex>(m_seqB.get(), m_lenB, m_suffixArray.get());
    velmor::ProgressLine progress("Matching", m_lenA);
    std::atomic<std::uint64_t>* done = progress.Shown() ? &progress.Counter() : nullptr;
    m_total = m_options.no_overlap_given == 0
                  ? m_index->OverlappingTotal(m_seqA.get(), m_lenA, 0, done)
                  : m_index->NonOverlappingPieces(m_seqA.get(), m_lenA, 0, done);
    CountMeasured();
}

void CPWDistanceCalculator::CountMeasured() {
    m_measuredLenA = m_lenA;
    if (m_options.dna_only_given == 0) return;
    // Text A is its DNA-only view: every byte that is not "#" is a letter that counts.
    m_measuredLenA = CountDnaLetters(m_seqA.get(), m_lenA);
    // The greedy cut visits every "#" of the view as an empty piece (no match covers one) and
    // ends with the empty piece at the end of A; a piece starts only at a letter, so neither
    // counts, and the ACS length is the mean length of the pieces that do.
    if (m_options.no_overlap_given != 0) m_total -= (m_lenA - m_measuredLenA) + 1;
}

void CPWDistanceCalculator::ComputeMatchesReference() {
    m_pos = 0;
    m_total = 0;
    if (m_options.no_overlap_given == 0) {
        for (m_pos = 0; m_pos < m_lenA; ++m_pos) m_total += LongestMatch();
    } else {
        // The end position n is visited too and counts as one more (empty) piece.
        while (m_pos <= m_lenA) {
            const std::uint32_t k = LongestMatch();
            m_total += 1;
            m_pos += k > 0 ? k : 1;
        }
    }
    CountMeasured();
}

double CPWDistanceCalculator::GetACSLength() const {
    if (m_measuredLenA == 0) return 0.0;
    const double n = static_cast<double>(m_measuredLenA);
    const double total = static_cast<double>(m_total);
    return m_options.no_overlap_given == 0 ? total / n : n / total;
}

double CPWDistanceCalculator::GetDistance() const {
    const double acs = GetACSLength();
    // An empty B (possible only with prepared clean files) has no logarithm; it shares nothing.
    if (acs == 0.0 || m_measuredLenB == 0) return 0.0;
    return (std::log10(static_cast<double>(m_measuredLenB)) / std::log10(2.0)) / acs;
}
