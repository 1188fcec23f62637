// The matrix file of many sequences, its rows formatted in batches on several threads: the same
// bytes as rows written one after another, for whole matrices and lower triangles, with rows
// beyond one batch and a last batch that is not full.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/matrix_output.hpp"
#include "run_velmor.hpp"

namespace {

CMatrix<double> SampleMatrix(std::uint32_t n) {
    CMatrix<double> m;
    m.Resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j = 0; j < n; ++j)
            m[i][j] = i == j ? 0.0 : (i * 7 + j) % 97 == 0 ? std::nan("") : (i + 1.0) / (j + 3.0);
    return m;
}

// The file as its layout says: the count, then per row its label, every cell and two blanks.
std::string Expected(const CMatrix<double>& m, const std::vector<std::string>& labels,
                     bool lowerTriangle) {
    std::string text = "\t" + std::to_string(m.Size()) + "\n";
    for (std::uint32_t i = 0; i < m.Size(); ++i) {
        text += labels[i] + " ";
        for (std::uint32_t k = 0; k < (lowerTriangle ? i : m.Size()); ++k)
            text += CellText(m[i][k]) + "  ";
        text += " \n";
    }
    return text;
}

TEST(MatrixFile, RowsFormattedOnManyThreadsKeepTheirOrder) {
    constexpr std::uint32_t kCount = 601;  // two whole batches and part of a third
    std::vector<std::string> files, labels;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        files.push_back("s" + std::to_string(i) + ".fa");
        labels.push_back("s" + std::to_string(i));
    }
    // Labels padded to the longest, as the files pad them.
    for (std::string& label : labels) label.resize(4, ' ');
    const CMatrix<double> m = SampleMatrix(kCount);
    velmor_test::TempDir dir;
    for (const bool lower : {false, true}) {
        const std::string expected = Expected(m, labels, lower);
        for (const unsigned threads : {1u, 7u}) {
            SCOPED_TRACE(std::string(lower ? "lower" : "whole") + ", threads " +
                         std::to_string(threads));
            const CMatrixFiles writer(files, labels, lower, velmor::Console(true, false), threads);
            writer.WriteMatrix2File(m, dir.file("out.dist").c_str());
            EXPECT_EQ(dir.read("out.dist"), expected);
        }
    }
}

}  // namespace
