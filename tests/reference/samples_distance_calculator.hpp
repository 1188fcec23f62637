// Sampling (bootstrap) measurement: random windows of A's clean text, each measured against
// the whole of B through B's full suffix array. The loaded text A becomes the source of the
// windows and the inherited text A holds the current window, so the matching of the base class
// runs on windows unchanged.
#ifndef VELMOR_REFERENCE_SAMPLES_DISTANCE_CALCULATOR_HPP
#define VELMOR_REFERENCE_SAMPLES_DISTANCE_CALCULATOR_HPP

#include <cstdint>
#include <memory>

#include "distances/sampling_windows.hpp"
#include "reference/pw_distance_calculator.hpp"

class CSamplesDistanceCalculator : public CPWDistanceCalculator {
  public:
    // runSeed: the run seed that every window start derives from.
    CSamplesDistanceCalculator(gengetopt_args_info& options, std::uint32_t runSeed);
    ~CSamplesDistanceCalculator() override;

    // Rejects a --portion outside [0, 1) or a negative --sample-size, whichever fixes the
    // window length (UsageFailure).
    void CheckOptions() const;
    // Clears the windows' state and the sums, releasing the whole text A.
    void ResetSampling();
    // After a Load of two different names: keeps the whole text A aside and fixes the window
    // length (UsageFailure when --sample-size is not smaller than A).
    void PrepareSampling(const std::string& seqA);
    // Copies window sample of the whole text A, A being the sequence at list position
    // sequence, into the text A that is matched; copies nothing when no pair is loaded.
    void DrawWindow(std::uint32_t sequence, std::uint32_t sample);
    // Measures that window (or prints "Same files..." when no pair is loaded), adds it to the
    // sums and returns its distance.
    double TakeSample(std::uint32_t sequence, std::uint32_t sample);
    double MeanDistance() const;
    double MeanACSLength() const;

  private:
    std::uint32_t m_runSeed;                      // seed of every window start of the run
    std::unique_ptr<unsigned char[]> m_fullSeqA;  // the whole clean text A, m_fullLenA bytes
    std::uint32_t m_fullLenA = 0;                 // n of the whole text A
    std::uint32_t m_windowRange = 0;              // n - S: the number of possible window starts
    double m_sumDistance = 0.0;                   // sum of the samples' distances
    double m_sumACS = 0.0;                        // sum of the samples' ACS lengths
    std::int32_t m_sampleCount = 0;               // number of samples summed
};

#endif
