// One run of Velmor, from the parsed options to the written matrix files.
//
// The constructor is the whole run, a short sequence of stages in matrix_generator.cpp: read the
// list, check the outputs and the labels, plan the tiles, prepare the texts and measure every pair,
// then symmetrise, print and write the matrices (or a tile file). Every stage either succeeds or
// throws a RunFailure with its message, which the caller prints (failures/run_failure.hpp).
#ifndef VELMOR_DRIVER_MATRIX_GENERATOR_HPP
#define VELMOR_DRIVER_MATRIX_GENERATOR_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "console/console.hpp"
#include "driver/matrix.hpp"
#include "driver/run_settings.hpp"

class CMatrixGenerator {
  public:
    CMatrixGenerator(const gengetopt_args_info& options, const RunSettings& settings,
                     const velmor::Console& console);
    virtual ~CMatrixGenerator();

    // Row label of a sequence in the matrix file and the number of characters it stands for,
    // which decides the blanks after it (13 - count).
    static std::string RowLabel(const std::string& sequenceFile, std::size_t* count);

  private:
    std::vector<std::string> m_sequenceFiles;  // --path value + argument-file entry, in file order
    std::int32_t m_count = 0;                  // number of sequence files; both matrices' dimension
    CMatrix<double> m_distanceMatrix;          // [i][j]: distance of the ordered pair (i, j)
    CMatrix<double> m_acsMatrix;               // [i][j]: ACS length of the ordered pair (i, j)
};

#endif
