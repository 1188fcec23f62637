// The pair loops of whole-sequence and sampling mode: every ordered pair (i, j), the diagonal
// included (or those of one tile), with sequence i as A (row) and sequence j as B (column). One
// calculator serves all pairs and holds one pair at a time.
#include <ctime>
#include <iostream>

#include "driver/matrix_generator.hpp"
#include "engine/pw_distance_calculator.hpp"
#include "engine/samples_distance_calculator.hpp"
#include "suffix_array/random_source.hpp"

int CMatrixGenerator::CalculateDistance(gengetopt_args_info& options) {
    CPWDistanceCalculator calculator(options);
    for (std::int32_t i = 0; i < m_count; ++i) {
        for (std::int32_t j = 0; j < m_count; ++j) {
            if (!CellWanted(i, j)) continue;
            calculator.Load(m_sequenceFiles[i], m_sequenceFiles[j]);
            if (!calculator.IsLoaded()) {
                std::cout << "Same files..." << std::endl;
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
    CSamplesDistanceCalculator calculator(options);
    calculator.CheckOptions();
    velmor::random_seed(static_cast<unsigned int>(std::time(nullptr)));
    for (std::int32_t i = 0; i < m_count; ++i) {
        for (std::int32_t j = 0; j < m_count; ++j) {
            if (!CellWanted(i, j)) continue;
            calculator.ResetSampling();
            calculator.Load(m_sequenceFiles[i], m_sequenceFiles[j]);
            if (calculator.IsLoaded()) calculator.PrepareSampling(m_sequenceFiles[i]);
            if (i != j) {
                for (std::int32_t s = 0; s < options.samples_arg; ++s) calculator.TakeSample();
            }
            m_distanceMatrix[i][j] = calculator.MeanDistance();
            m_acsMatrix[i][j] = calculator.MeanACSLength();
        }
    }
    return 0;
}
