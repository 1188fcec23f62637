// The pair loops of whole-sequence and sampling mode: every ordered pair (i, j), the diagonal
// included (or those of one tile), with sequence i as A (row) and sequence j as B (column). One
// calculator serves all pairs and holds one pair at a time.
#include <ctime>
#include <iostream>

#include "driver/matrix_generator.hpp"
#include "driver/pair_progress.hpp"
#include "engine/pw_distance_calculator.hpp"
#include "engine/samples_distance_calculator.hpp"
#include "console/console.hpp"

int CMatrixGenerator::CalculateDistance(gengetopt_args_info& options) {
    CPWDistanceCalculator calculator(options);
    CPairProgress progress(m_sequenceFiles);
    for (std::int32_t i = 0; i < m_count; ++i) {
        for (std::int32_t j = 0; j < m_count; ++j) {
            if (!CellWanted(i, j)) continue;
            progress.Enter(i, j);
            calculator.Load(m_sequenceFiles[i], m_sequenceFiles[j]);
            if (!calculator.IsLoaded()) {
                velmor::console::Log() << "Same files..." << std::endl;
            } else {
                calculator.ComputeMatches();
            }
            m_distanceMatrix[i][j] = calculator.GetDistance();
            m_acsMatrix[i][j] = calculator.GetACSLength();
        }
    }
    return 0;
}

int CMatrixGenerator::CalculateSamplesDistance(gengetopt_args_info& options) {
    const auto runSeed =
        static_cast<std::uint32_t>(options.seed_given != 0 ? options.seed_arg : std::time(nullptr));
    CSamplesDistanceCalculator calculator(options, runSeed);
    calculator.CheckOptions();
    const std::int32_t samples = options.samples_arg > 0 ? options.samples_arg : 0;
    if (options.replicates_given != 0) {
        m_replicates.resize(static_cast<std::size_t>(samples));
        for (CMatrix<double>& replicate : m_replicates)
            replicate.Resize(static_cast<std::uint32_t>(m_count));
    }
    CPairProgress progress(m_sequenceFiles);
    for (std::int32_t i = 0; i < m_count; ++i) {
        for (std::int32_t j = 0; j < m_count; ++j) {
            if (!CellWanted(i, j)) continue;
            progress.Enter(i, j);
            calculator.ResetSampling();
            calculator.Load(m_sequenceFiles[i], m_sequenceFiles[j]);
            if (calculator.IsLoaded()) calculator.PrepareSampling(m_sequenceFiles[i]);
            if (i != j) {
                for (std::int32_t s = 0; s < samples; ++s) {
                    const double distance = calculator.TakeSample(static_cast<std::uint32_t>(i),
                                                                  static_cast<std::uint32_t>(s));
                    if (!m_replicates.empty()) m_replicates[s][i][j] = distance;
                }
            }
            m_distanceMatrix[i][j] = calculator.MeanDistance();
            m_acsMatrix[i][j] = calculator.MeanACSLength();
        }
    }
    return 0;
}
