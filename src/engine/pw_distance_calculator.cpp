// Loading a pair and measuring it. Matching runs on the fast index of B; the plain bisection
// over B's suffix array, one character at a time, is kept beside it, simple on purpose, as the
// reference that the fast matching is checked against.
#include "engine/pw_distance_calculator.hpp"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "derived_files/derived_file_names.hpp"
#include "engine/fasta_cleaner.hpp"
#include "engine/opened_file.hpp"
#include "engine/strand_transform.hpp"
#include "suffix_array/checker.hpp"
#include "suffix_array/make_sa.hpp"
#include "suffix_array/progress_line.hpp"
#include "suffix_array/suffix_array_file.hpp"

namespace {

constexpr unsigned char kSeparator = '#';

[[noreturn]] void Fail(const std::string& message, const char* payload) {
    std::cout << "CPWDistanceCalculator: " << message << std::endl;
    throw payload;
}

// Reads a clean file whole into a new array, from one open file; length receives its size and
// stamp, when given, the state of the file the bytes came from.
std::unique_ptr<unsigned char[]> ReadCleanFile(const std::string& name, std::uint32_t& length,
                                               velmor::FileStamp* stamp = nullptr) {
    COpenedFile file(name);
    if (!file.IsRegularFile())
        Fail("Problem opening clean file " + name, " problem opening clean file");
    if (file.Size() > longest_text) {
        Fail("Clean file " + name + " is too large (" + std::to_string(file.Size()) +
                 " bytes); texts must be smaller than 2147483647 bytes.",
             " clean file too large");
    }
    std::unique_ptr<unsigned char[]> text(new unsigned char[file.Size()]);
    if (!file.ReadAll(text.get())) {
        Fail("Problem reading clean file " + name, " problem reading clean file");
    }
    length = static_cast<std::uint32_t>(file.Size());
    if (stamp != nullptr) *stamp = file.Stamp();
    return text;
}

// Reads the suffix array file of a text of m bytes into sa, from one open file; false when it
// is not a regular file of exactly 4 x m bytes, cannot be read whole or changed while it was
// read. stamp receives the state of the file the entries came from.
bool ReadSuffixArrayFile(const std::string& name, std::uint32_t m, std::int32_t* sa,
                         velmor::FileStamp& stamp) {
    COpenedFile file(name);
    if (!file.IsRegularFile() || file.Size() != suffix_array_record_size * m) return false;
    stamp = file.Stamp();
    return read_suffix_array_records(file.Descriptor(), sa, m) && file.Refresh() &&
           file.Stamp().SameContentAs(stamp);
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
    const std::string cleanA = velmor::CleanFileName(seqA);
    const std::string cleanB = velmor::CleanFileName(seqB);
    const CompareForm form = CompareFormOf(m_options);
    const std::string arrayBase = SearchedArrayBase(cleanB, form);
    const std::string arrayB = velmor::SuffixArrayFileName(arrayBase);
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
    velmor::FileStamp stampB;
    std::unique_ptr<unsigned char[]> textA = ReadCleanFile(cleanA, lenA);
    std::unique_ptr<unsigned char[]> textB = ReadCleanFile(cleanB, lenB, &stampB);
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
    // earlier pair, beside the very clean file it was checked against, needs no second look.
    std::unique_ptr<std::int32_t[]> suffixArray(new std::int32_t[lenB]);
    VerifiedArray found{stampB, {}};
    bool usable = ReadSuffixArrayFile(arrayB, lenB, suffixArray.get(), found.array);
    if (usable) {
        const auto checked = m_checkedArrays.find(arrayB);
        if (checked == m_checkedArrays.end() || !(checked->second == found)) {
            usable = IsSuffixArrayOf(textB.get(), lenB, suffixArray.get());
        }
    }
    if (!usable) found.array = make_sa(lenB, textB.get(), arrayBase.c_str(), suffixArray.get());
    m_checkedArrays[arrayB] = found;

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
