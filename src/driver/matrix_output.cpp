// Symmetrising the distances, the console listing and the matrix files (a count line, then one
// labelled row per sequence, as distance-matrix tree tools read them).
#include <algorithm>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "atomic_file/user_output_file.hpp"
#include "console/console.hpp"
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
    if (velmor::console::Quiet()) return;
    for (std::uint32_t i = 0; i < m.Size(); ++i) {
        for (std::uint32_t j = 0; j < m.Size(); ++j) std::cout << m[i][j] << " ";
        std::cout << "\n";
    }
    std::cout.flush();
}

bool CMatrixGenerator::WriteMatrixLines(const CMatrix<double>& m,
                                        const std::function<bool(const std::string&)>& write) {
    // One line at a time, each checked, so that a full disk stops the writing at once.
    std::ostringstream line;
    line << "\t" << m_count << "\n";
    bool written = write(line.str());
    const std::vector<std::string> rowStarts = RowStarts(m_sequenceFiles, m_longLabels);
    for (std::int32_t i = 0; i < m_count && written; ++i) {
        line.str("");
        line << rowStarts[i];
        for (std::int32_t k = 0; k < m_count; ++k) line << m[i][k] << "  ";
        line << " \n";
        written = write(line.str());
    }
    return written;
}

int CMatrixGenerator::WriteMatrix2File(CMatrix<double>& m, char* fileName) {
    WriteMatrices({&m}, fileName);
    return 0;
}

void CMatrixGenerator::WriteMatrices(const std::vector<const CMatrix<double>*>& matrices,
                                     const char* fileName) {
    auto writeAll = [&](const std::function<bool(const std::string&)>& write) {
        bool written = true;
        for (std::size_t k = 0; k < matrices.size() && written; ++k)
            written = WriteMatrixLines(*matrices[k], write);
        return written;
    };
    auto failWriting = [&]() {
        std::cout << "CMatrixGenerator: Encountring problem writing output file: " << fileName
                  << "." << std::endl;
        throw " problem writing output file";
    };

    // "-" is standard output, as in every tool of a pipeline; the listings, when printed, have
    // gone before.
    if (velmor::console::IsStandardOutput(fileName)) {
        if (!writeAll(
                [](const std::string& line) { return static_cast<bool>(std::cout << line); }) ||
            !std::cout.flush())
            failWriting();
        return;
    }

    // Through a temporary renamed into place where it can be, so that a run killed or failing
    // here leaves the previous file whole.
    velmor::UserOutputFile file(fileName);
    if (!file.Open()) {
        std::cout << "CMatrixGenerator: Encountring problem opening output file: " << fileName
                  << "." << std::endl;
        throw " problem openning output file";
    }
    writeAll([&](const std::string& line) { return file.Write(line); });
    // A matrix that did not reach the disk whole must not pass for a result.
    if (!file.Commit()) failWriting();
}
