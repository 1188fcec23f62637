// Symmetrising the distances, the console listing and the matrix files (a count line, then one
// labelled row per sequence, as distance-matrix tree tools read them).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "driver/matrix_generator.hpp"
#include "driver/row_labels.hpp"

void CMatrixGenerator::SymmetrizeMatrix(CMatrix<double>& m) {
    for (std::int32_t i = 1; i < m_count; ++i) {
        for (std::int32_t j = 0; j < i; ++j) {
            const double mean = (m[j][i] + m[i][j]) * 0.5;
            m[j][i] = mean;
            m[i][j] = mean;
        }
    }
}

void CMatrixGenerator::PrintMatrix(CMatrix<double>& m) {
    for (std::uint32_t i = 0; i < m.Size(); ++i) {
        for (std::uint32_t j = 0; j < m.Size(); ++j) std::cout << m[i][j] << " ";
        std::cout << "\n";
    }
    std::cout.flush();
}

int CMatrixGenerator::WriteMatrix2File(CMatrix<double>& m, char* fileName) {
    std::ofstream file(fileName);
    if (!file.is_open()) {
        std::cout << "CMatrixGenerator: Encountring problem opening output file: " << fileName << "."
                  << std::endl;
        throw " problem openning output file";
    }

    file << "\t" << m_count << std::endl;
    const std::vector<std::string> rowStarts = RowStarts(m_sequenceFiles, m_longLabels);
    for (std::int32_t i = 0; i < m_count; ++i) {
        file << rowStarts[i];
        for (std::int32_t k = 0; k < m_count; ++k) file << m[i][k] << "  ";
        file << " " << std::endl;
    }
    file.close();

    // A matrix that did not reach the disk whole must not pass for a result. The truncated
    // file is removed when it is a plain file of its own; a device, a pipe or a link given as
    // the output name is left as it is.
    if (file.fail()) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(fileName, ignored)))
            std::filesystem::remove(fileName, ignored);
        std::cout << "CMatrixGenerator: Encountring problem writing output file: " << fileName << "."
                  << std::endl;
        throw " problem writing output file";
    }
    return 0;
}
