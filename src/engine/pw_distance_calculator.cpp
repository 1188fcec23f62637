// Loading a pair and measuring it. Matching runs on the fast index of B; the plain bisection
// over B's suffix array, one character at a time, is kept beside it, simple on purpose, as the
// reference that the fast matching is checked against.
#include "engine/pw_distance_calculator.hpp"

#include <cmath>
#include <iostream>

#include "console/console.hpp"
#include "derived_files/derived_file_names.hpp"
#include "engine/derived_files.hpp"
#include "engine/fasta_cleaner.hpp"
#include "engine/strand_transform.hpp"
#include "suffix_array/progress_line.hpp"

namespace {

constexpr unsigned char kSeparator = '#';

}  // namespace

CPWDistanceCalculator::CPWDistanceCalculator(gengetopt_args_info& options) : m_options(options) {}

CPWDistanceCalculator::~CPWDistanceCalculator() { Reset(); }

// The index goes first, since it was built from pointers into B's text and suffix array. m_arrays
// is kept, so arrays verified for one pair need no new check for the next.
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
    CFastaCleaner cleaner;

    std::ostream& log = velmor::console::Log();
    log << "Reading files: " << seqA << " (seq A) and " << seqB << " (seq B)." << std::endl;
    // Names are compared, not contents. Everything stays reset, so the measured lengths are 0 and
    // both results come out as 0.
    if (seqA == seqB) return;

    if (m_options.clean_override_given != 0) {
        log << "clean overidden." << std::flush;
    } else {
        log << "cleaning fasta." << std::flush;
        cleaner(seqA);
        cleaner(seqB);
    }

    std::uint32_t lenA = 0;
    std::uint32_t lenB = 0;
    velmor::FileStamp stampB;
    std::unique_ptr<unsigned char[]> textA = ReadCleanFile(cleanA, lenA);
    std::unique_ptr<unsigned char[]> textB = ReadCleanFile(cleanB, lenB, &stampB);
    const std::uint64_t lettersA = form.dnaOnly ? MakeDnaOnly(textA.get(), lenA) : lenA;
    // Counted before SearchedText takes over B's clean text: this count goes into the distance's
    // logarithm, while lenB bounds the search.
    const std::uint64_t measuredB = form.dnaOnly ? CountDnaLetters(textB.get(), lenB) : lenB;
    CheckPairForm(form, seqA, lettersA, seqB, measuredB, cleanB, lenB);
    textB = SearchedText(std::move(textB), lenB, form);
    std::unique_ptr<std::int32_t[]> suffixArray =
        m_arrays.Ensure(SearchedArrayBase(cleanB, form), textB.get(), lenB, stampB, true);

    // The members are set only after every step that can throw, so a failed load leaves the object
    // reset.
    m_seqA = std::move(textA);
    m_seqB = std::move(textB);
    m_suffixArray = std::move(suffixArray);
    m_lenA = lenA;
    m_lenB = lenB;
    m_measuredLenB = measuredB;
    log << "Done reading. " << std::endl;
}

// Bisects rows m_lo..m_hi for a suffix that starts with the k + 1 characters of A at m_pos. On a
// hit it stores the interval reached, which still holds every matching row, so the search for k +
// 1 can go on from there; on a miss the members stay as they were.
bool CPWDistanceCalculator::NarrowInterval(std::uint32_t k) {
    std::uint32_t lo = m_lo;
    std::uint32_t hi = m_hi;
    std::uint32_t mid = (lo + hi) / 2;
    // When row 0 is already too great, hi = mid - 1 wraps to the largest unsigned value, which hi
    // < lo cannot catch. The same test ends the search at once for an empty B, whose m_hi starts
    // out wrapped.
    while (!(hi < lo || hi == static_cast<std::uint32_t>(-1))) {
        const std::uint32_t start = static_cast<std::uint32_t>(m_suffixArray[mid]);
        int order = 0;  // A's side against B's: -1 smaller, 1 greater
        // Compares from the first character again, because the stored interval may still hold rows
        // that differ earlier.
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

// Lengthens the match one character at a time: for "ACG" in A and "ACT" as B's closest text, k = 0
// and 1 succeed, k = 2 fails, and 2 is returned. A "#" in A stops it, so no match spans two
// records. The end test comes before the read of A, so m_pos = m_lenA gives 0.
std::uint32_t CPWDistanceCalculator::LongestMatch() {
    m_lo = 0;
    m_hi = m_lenB - 1;
    std::uint32_t k = 0;
    while (m_pos + k != m_lenA && m_seqA[m_pos + k] != kSeparator && NarrowInterval(k)) ++k;
    return k;
}

void CPWDistanceCalculator::ComputeMatches() {
    // Built on first use and kept until Reset, so measuring further windows of A against the same
    // B reuses it.
    if (!m_index)
        m_index = std::make_unique<CMatchIndex>(m_seqB.get(), m_lenB, m_suffixArray.get());
    velmor::ProgressLine progress("Matching", m_lenA);
    std::atomic<std::uint64_t>* done = progress.Shown() ? &progress.Counter() : nullptr;
    m_total = m_options.no_overlap_given == 0
                  ? m_index->OverlappingTotal(m_seqA.get(), m_lenA, 0, done)
                  : m_index->NonOverlappingPieces(m_seqA.get(), m_lenA, 0, done);
    CountMeasured();
}

// Runs after m_total is freshly computed, since without overlap it replaces that total by the
// counted pieces; a second call would adjust an adjusted total.
void CPWDistanceCalculator::CountMeasured() {
    const CompareForm form = CompareFormOf(m_options);
    // With --dna-only text A is its DNA-only view: every byte that is not "#" counts.
    m_measuredLenA = form.dnaOnly ? CountDnaLetters(m_seqA.get(), m_lenA) : m_lenA;
    if (m_options.no_overlap_given != 0)
        m_total = CountedPieces(m_total, m_lenA, m_measuredLenA, form);
}

void CPWDistanceCalculator::ComputeMatchesReference() {
    m_pos = 0;
    m_total = 0;
    if (m_options.no_overlap_given == 0) {
        for (m_pos = 0; m_pos < m_lenA; ++m_pos) m_total += LongestMatch();
    } else {
        // The end position n is visited too and counts as one more (empty) piece.
        while (m_pos <= m_lenA) {
            // With 5 positions and matches of 2 and then 3, the visits are at 0, 2 and 5, giving a
            // total of 3.
            const std::uint32_t k = LongestMatch();
            m_total += 1;
            // A position without a match still advances by one, or the loop would never end.
            m_pos += k > 0 ? k : 1;
        }
    }
    CountMeasured();
}

// Without overlap, total counts pieces: 12 positions in 3 pieces average 4. Otherwise it sums
// match lengths: 4 positions with a sum of 8 average 2.
double CPWDistanceCalculator::AcsLength(std::uint64_t n, std::uint64_t total, bool noOverlap) {
    if (n == 0) return 0.0;
    const double positions = static_cast<double>(n);
    const double sum = static_cast<double>(total);
    return noOverlap ? positions / sum : sum / positions;
}

double CPWDistanceCalculator::Distance(double acs, std::uint64_t m) {
    // An empty B (possible only with prepared clean files) has no logarithm; it shares nothing.
    if (acs == 0.0 || m == 0) return 0.0;
    // This is log2(m) / acs: m = 1024 and an average match of 5 give 10 / 5 = 2, so longer matches
    // mean a smaller distance.
    return (std::log10(static_cast<double>(m)) / std::log10(2.0)) / acs;
}

double CPWDistanceCalculator::GetACSLength() const {
    return AcsLength(m_measuredLenA, m_total, m_options.no_overlap_given != 0);
}

double CPWDistanceCalculator::GetDistance() const {
    return Distance(GetACSLength(), m_measuredLenB);
}
