#include "driver/matrix_output.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <vector>

#include "atomic_file/user_output_file.hpp"
#include "driver/row_labels.hpp"
#include "failures/run_failure.hpp"
#include "parallel/parallel_for.hpp"

void SymmetrizeMatrix(CMatrix<double>& m) {
    for (std::uint32_t i = 1; i < m.Size(); ++i) {
        for (std::uint32_t j = 0; j < i; ++j) {
            const double mean = (m[j][i] + m[i][j]) * 0.5;
            m[j][i] = mean;
            m[i][j] = mean;
        }
    }
}

namespace {

// A cell as the listings and the matrix files show it: 6 significant digits, and "nan" (never
// "-nan", whatever the sign of the value) for a pair without an estimate, as tree tools read it.
struct Cell {
    double value;
};

std::ostream& operator<<(std::ostream& out, Cell cell) {
    if (std::isnan(cell.value)) return out << "nan";
    return out << cell.value;
}

}  // namespace

std::string CellText(double value) {
    std::ostringstream text;
    text << Cell{value};
    return text.str();
}

void PrintMatrix(const CMatrix<double>& m, const velmor::Console& console) {
    if (console.Quiet()) return;
    std::ostream& out = console.Log();
    for (std::uint32_t i = 0; i < m.Size(); ++i) {
        for (std::uint32_t j = 0; j < m.Size(); ++j) out << Cell{m[i][j]} << " ";
        out << "\n";
    }
    out.flush();
}

CMatrixFiles::CMatrixFiles(const std::vector<std::string>& sequenceFiles, bool longLabels,
                           const velmor::Console& console, unsigned threads)
    : m_sequenceFiles(sequenceFiles),
      m_rowStarts(RowStarts(sequenceFiles, longLabels)),
      m_console(console),
      m_threads(threads) {}

CMatrixFiles::CMatrixFiles(const std::vector<std::string>& sequenceFiles,
                           const std::vector<std::string>& labels, bool lowerTriangle,
                           const velmor::Console& console, unsigned threads)
    : m_sequenceFiles(sequenceFiles),
      m_rowStarts(PaddedLabels(labels)),
      m_lowerTriangle(lowerTriangle),
      m_console(console),
      m_threads(threads) {}

std::string CMatrixFiles::RowLine(const CMatrix<double>& m, std::size_t i) const {
    std::ostringstream line;
    line << m_rowStarts[i];
    const std::size_t cells = m_lowerTriangle ? i : m_sequenceFiles.size();
    for (std::size_t k = 0; k < cells; ++k) line << Cell{m[i][k]} << "  ";
    line << " \n";
    return line.str();
}

bool CMatrixFiles::WriteMatrixLines(const CMatrix<double>& m,
                                    const std::function<bool(const std::string&)>& write) const {
    // One line at a time, each checked, so that a full disk stops the writing at once. The lines
    // are formatted a batch at a time on all threads: on one, the million cells of 1,000 genomes
    // took half a second, and every file is formatted twice (its size, then its bytes).
    constexpr std::size_t kRowsPerBatch = 256;
    const std::size_t count = m_sequenceFiles.size();
    std::ostringstream head;
    head << "\t" << count << "\n";
    bool written = write(head.str());
    std::vector<std::string> lines(std::min(count, kRowsPerBatch));
    for (std::size_t first = 0; first < count && written; first += kRowsPerBatch) {
        const std::size_t rows = std::min(kRowsPerBatch, count - first);
        velmor::parallel_for(rows, m_threads,
                             [&](std::size_t r) { lines[r] = RowLine(m, first + r); });
        for (std::size_t r = 0; r < rows && written; ++r) written = write(lines[r]);
    }
    return written;
}

int CMatrixFiles::WriteMatrix2File(const CMatrix<double>& m, const char* fileName) const {
    Write({&m}, fileName);
    return 0;
}

void CMatrixFiles::WriteMatrices(const std::vector<CMatrix<double>>& matrices,
                                 const char* fileName) const {
    std::vector<const CMatrix<double>*> all;
    for (const CMatrix<double>& m : matrices) all.push_back(&m);
    Write(all, fileName);
}

void CMatrixFiles::Write(const std::vector<const CMatrix<double>*>& matrices,
                         const char* fileName) const {
    WriteOutputLines(fileName, [&](const LineSink& write) {
        bool written = true;
        for (std::size_t k = 0; k < matrices.size() && written; ++k)
            written = WriteMatrixLines(*matrices[k], write);
        return written;
    });
}

void WriteOutputLines(const char* fileName, const std::function<bool(const LineSink&)>& writeAll) {
    auto fail = [&](const char* problem) {
        throw velmor::SystemFailure(velmor::FailureChannel::kConsole,
                                    std::string("CMatrixGenerator: Encountring problem ") +
                                        problem + " output file: " + velmor::Printable(fileName) +
                                        ".\n");
    };

    // "-" is standard output, as in every tool of a pipeline; the listings, when printed, have
    // gone to standard error.
    if (velmor::IsStandardOutput(fileName)) {
        if (!writeAll(
                [](const std::string& line) { return static_cast<bool>(std::cout << line); }) ||
            !std::cout.flush())
            fail("writing");
        return;
    }

    // Through a temporary renamed into place where it can be, so that a run killed or failing
    // here leaves the previous file whole.
    // A file written in place needs the size of the whole content before it gives up the old.
    std::uint64_t bytes = 0;
    writeAll([&](const std::string& line) {
        bytes += line.size();
        return true;
    });
    velmor::UserOutputFile file(fileName);
    if (!file.Open(bytes)) fail("opening");
    writeAll([&](const std::string& line) { return file.Write(line); });
    // A matrix that did not reach the disk whole must not pass for a result.
    if (!file.Commit()) fail("writing");
}
