// Symmetrising the distances, the console listing and the matrix files: a count line, then one
// labelled row per sequence, as distance-matrix tree tools read them.
#ifndef VELMOR_DRIVER_MATRIX_OUTPUT_HPP
#define VELMOR_DRIVER_MATRIX_OUTPUT_HPP

#include <functional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "driver/matrix.hpp"

// Both cells of every pair get the mean of the two; the diagonal stays.
void SymmetrizeMatrix(CMatrix<double>& m);

// The console listing: every row's values, each followed by a blank (nothing in a quiet run).
void PrintMatrix(const CMatrix<double>& m, const velmor::Console& console);

// A cell as the listings, the matrix files and the pair table show it: 6 significant digits,
// "nan" for a pair without an estimate.
std::string CellText(double value);

// Hands the output's lines, through writeAll, to fileName ("-" is standard output), each line
// checked as it goes; a regular file is replaced whole or not at all. writeAll returns false
// once a line was refused. A file that cannot be opened or written throws SystemFailure
// (status 2) with the writer's message.
using LineSink = std::function<bool(const std::string&)>;
void WriteOutputLines(const char* fileName, const std::function<bool(const LineSink&)>& writeAll);

// The matrix files of a list of sequences, their lines formatted on up to `threads` threads.
class CMatrixFiles {
  public:
    CMatrixFiles(const std::vector<std::string>& sequenceFiles, bool longLabels,
                 const velmor::Console& console, unsigned threads);
    // With the row labels given (one per sequence, padded here as whole labels are), and the
    // whole matrix or, lowerTriangle, each row's cells before the diagonal only.
    CMatrixFiles(const std::vector<std::string>& sequenceFiles,
                 const std::vector<std::string>& labels, bool lowerTriangle,
                 const velmor::Console& console, unsigned threads);

    // Writes m as a matrix file to fileName ("-" is standard output). Returns 0.
    int WriteMatrix2File(const CMatrix<double>& m, const char* fileName) const;
    // Writes the matrices one after another, each as a matrix file, to fileName. A file that
    // cannot be opened or written throws SystemFailure (status 2) with the writer's message; a
    // regular file replaced stays as it was.
    void WriteMatrices(const std::vector<CMatrix<double>>& matrices, const char* fileName) const;

  private:
    void Write(const std::vector<const CMatrix<double>*>& matrices, const char* fileName) const;
    // Hands the lines of m's matrix file to write, in order, until it returns false; returns
    // whether every line was taken.
    bool WriteMatrixLines(const CMatrix<double>& m,
                          const std::function<bool(const std::string&)>& write) const;
    // Row i's line: its label, its cells and the line's end.
    std::string RowLine(const CMatrix<double>& m, std::size_t i) const;

    const std::vector<std::string>& m_sequenceFiles;
    std::vector<std::string> m_rowStarts;  // each row's label and its padding
    bool m_lowerTriangle = false;
    velmor::Console m_console;
    unsigned m_threads;
};

#endif
