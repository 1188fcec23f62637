// Window length, window drawing and the sums of sampling mode. Windows always lie inside A's
// clean text: the window length is checked against A before any window is drawn.
#include "reference/samples_distance_calculator.hpp"

#include <cstring>
#include <iostream>

#include "console/console.hpp"
#include "distances/sampling_windows.hpp"

namespace {

SamplingOptions SamplingOf(const gengetopt_args_info& options) {
    SamplingOptions sampling;
    sampling.samples = options.samples_arg;
    sampling.portionGiven = options.portion_given != 0;
    sampling.portion = options.portion_arg;
    sampling.sampleSize = options.sample_size_arg;
    return sampling;
}

}  // namespace

CSamplesDistanceCalculator::CSamplesDistanceCalculator(gengetopt_args_info& options,
                                                       std::uint32_t runSeed)
    : CPWDistanceCalculator(options), m_runSeed(runSeed) {}

CSamplesDistanceCalculator::~CSamplesDistanceCalculator() { ResetSampling(); }

void CSamplesDistanceCalculator::CheckOptions() const {
    CheckSamplingOptions(SamplingOf(m_options));
}

// Load resets only the base class, so the sums and the whole text A last until this is called. The
// current window and B are left alone.
void CSamplesDistanceCalculator::ResetSampling() {
    m_fullLenA = 0;
    m_windowRange = 0;
    m_sumDistance = 0.0;
    m_sumACS = 0.0;
    m_sampleCount = 0;
    m_fullSeqA.reset();
}

// Call once after each Load: it moves the text out of m_seqA, so a second call would take the
// current window for the whole text. With n = 100 and a window of 30, m_windowRange is 70.
void CSamplesDistanceCalculator::PrepareSampling(const std::string& seqA) {
    m_fullSeqA = std::move(m_seqA);
    m_fullLenA = m_lenA;
    const std::uint32_t windowLength = WindowLength(SamplingOf(m_options), m_fullLenA, seqA);
    m_lenA = windowLength;
    m_seqA.reset(new unsigned char[windowLength]);
    m_windowRange = m_fullLenA - windowLength;
}

void CSamplesDistanceCalculator::DrawWindow(std::uint32_t sequence, std::uint32_t sample) {
    if (!IsLoaded()) return;
    // The range is 0 only for an empty A, whose only window is the empty one at 0.
    const std::uint32_t start = velmor::WindowStart(m_runSeed, sequence, sample, m_windowRange);
    // Only A's buffer changes, so the index of B built for the first window serves the later ones.
    if (m_lenA > 0) std::memcpy(m_seqA.get(), m_fullSeqA.get() + start, m_lenA);
}

double CSamplesDistanceCalculator::TakeSample(std::uint32_t sequence, std::uint32_t sample) {
    DrawWindow(sequence, sample);
    if (!IsLoaded()) {
        velmor::Console(m_options.quiet_given != 0, false).Log() << "Same files..." << std::endl;
    } else {
        ComputeMatches();
    }
    // Without a pair the getters work on the zeros left by Reset, and the result still counts as a
    // sample.
    const double distance = GetDistance();
    m_sumDistance += distance;
    m_sumACS += GetACSLength();
    m_sampleCount += 1;
    return distance;
}

// Averages the distances themselves, which differs from the distance at the mean ACS length: with
// log2|B| = 4 and lengths 1 and 2, the distances 4 and 2 average 3, while 4 / 1.5 is about 2.67.
double CSamplesDistanceCalculator::MeanDistance() const {
    return m_sampleCount == 0 ? 0.0 : m_sumDistance / m_sampleCount;
}

double CSamplesDistanceCalculator::MeanACSLength() const {
    return m_sampleCount == 0 ? 0.0 : m_sumACS / m_sampleCount;
}
