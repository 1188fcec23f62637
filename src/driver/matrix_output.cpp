// Symmetrising the distances, the console listing and the matrix files (a count line, then one
// row per sequence labelled with its base name cut to ten characters, as distance-matrix tree
// tools read them).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "console/console.hpp"
#include "driver/matrix_generator.hpp"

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
    if (velmor::console::Quiet()) return;
    for (std::uint32_t i = 0; i < m.Size(); ++i) {
        for (std::uint32_t j = 0; j < m.Size(); ++j) std::cout << m[i][j] << " ";
        std::cout << "\n";
    }
    std::cout.flush();
}

std::string CMatrixGenerator::RowLabel(const std::string& sequenceFile, std::size_t* count) {
    const std::size_t separator = sequenceFile.find_last_of("/\\");
    const std::size_t base = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = sequenceFile.rfind('.');
    std::size_t length = 10;
    if (dot != std::string::npos && dot >= base) length = std::min<std::size_t>(dot - base, 10);
    if (count != nullptr) *count = length;
    return sequenceFile.substr(base, length);
}

int CMatrixGenerator::WriteMatrix2File(CMatrix<double>& m, char* fileName) {
    std::ofstream file(fileName);
    if (!file.is_open()) {
        std::cout << "CMatrixGenerator: Encountring problem opening output file: " << fileName << "."
                  << std::endl;
        throw " problem openning output file";
    }

    file << "\t" << m_count << std::endl;
    for (std::int32_t i = 0; i < m_count; ++i) {
        std::size_t count = 0;
        file << RowLabel(m_sequenceFiles[i], &count) << std::string(13 - count, ' ');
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
