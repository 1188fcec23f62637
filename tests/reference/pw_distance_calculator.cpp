// Loading a pair and measuring it. Matching runs on the fast index of B; the plain bisection
// over B's suffix array, one character at a time, is kept beside it, simple on purpose, as the
// reference that the fast matching is checked against.
#include "reference/pw_distance_calculator.hpp"

#include <algorithm>

#include "distances/acs_distance.hpp"
#include "parallel/thread_cap.hpp"
#include "sequences/clean_text.hpp"
#include "sequences/strand_transform.hpp"

namespace {

using velmor::kSeparator;

CRunTexts::Options TextOptionsOf(const gengetopt_args_info& options) {
    CRunTexts::Options texts;
    texts.cleanOverride = options.clean_override_given != 0;
    texts.form.bothStrands = options.both_strands_given != 0;
    texts.form.dnaOnly = options.dna_only_given != 0;
    texts.threads = velmor::AllowedCpuCount();
    texts.keepArrays = true;
    return texts;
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
    // The pair loader's protocol, as a run has it, but every pair reads its files afresh.
    CRunTexts texts(
        TextOptionsOf(m_options),
        m_options.index_dir_given != 0
            ? CDerivedNames(std::make_shared<const velmor::CIndexFolder>(m_options.index_dir_arg))
            : CDerivedNames(),
        velmor::Console(m_options.quiet_given != 0, false));
    if (!texts.LoadPair(seqA, seqB)) return;
    // The texts as the run keeps them: A as compared, B as searched, with B's suffix array.
    m_lenA = texts.Length(seqA);
    m_lenB = texts.SearchedLength(seqB);
    m_seqA.reset(new unsigned char[m_lenA]);
    std::copy(texts.Text(seqA), texts.Text(seqA) + m_lenA, m_seqA.get());
    m_seqB.reset(new unsigned char[m_lenB]);
    std::copy(texts.Text(seqB), texts.Text(seqB) + m_lenB, m_seqB.get());
    m_suffixArray.reset(new sa_index[m_lenB]);
    std::copy(texts.SuffixArray(seqB), texts.SuffixArray(seqB) + m_lenB, m_suffixArray.get());
    m_measuredLenB = texts.Measured(seqB);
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
    if (!m_index)
        m_index = std::make_unique<CMatchIndex>(m_seqB.get(), m_lenB, m_suffixArray.get());
    m_total = m_options.no_overlap_given == 0
                  ? m_index->OverlappingTotal(m_seqA.get(), m_lenA, 0, nullptr)
                  : m_index->NonOverlappingPieces(m_seqA.get(), m_lenA, 0, nullptr);
    CountMeasured();
}

void CPWDistanceCalculator::CountMeasured() {
    CompareForm form;
    form.dnaOnly = m_options.dna_only_given != 0;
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
            const std::uint32_t k = LongestMatch();
            m_total += 1;
            m_pos += k > 0 ? k : 1;
        }
    }
    CountMeasured();
}

double CPWDistanceCalculator::GetACSLength() const {
    return ::AcsLength(m_measuredLenA, m_total, m_options.no_overlap_given != 0);
}

double CPWDistanceCalculator::GetDistance() const {
    return ::Distance(GetACSLength(), m_measuredLenB);
}
