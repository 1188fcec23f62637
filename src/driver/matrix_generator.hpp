// One run of Velmor, from the command line to the written matrix files.
//
// The constructor is the whole run: it parses the options, reads the argument file, fills the
// distance and ACS-length matrices pair by pair, symmetrises the distances, prints both matrices
// and writes the matrix files. Failures that end the run are thrown as plain character strings
// after their message has been printed; main turns them into an exit status.
#ifndef VELMOR_DRIVER_MATRIX_GENERATOR_HPP
#define VELMOR_DRIVER_MATRIX_GENERATOR_HPP

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "driver/matrix.hpp"
#include "tiles/block_split.hpp"

class CMatrixGenerator {
  public:
    CMatrixGenerator(int argc, char** argv);
    virtual ~CMatrixGenerator();

    // Row label of a sequence in the matrix file and the number of characters it stands for,
    // which decides the blanks after it (13 - count).
    static std::string RowLabel(const std::string& sequenceFile, std::size_t* count);

  private:
    int ReadArgFile(gengetopt_args_info& options);
    // Ends the run with status 1 when an output name stands for an input of the run or for
    // another output; argFile is the argument file's full name.
    void RefuseClashingOutputs(gengetopt_args_info& options, const std::string& argFile);
    int CalculateDistance(gengetopt_args_info& options);
    int CalculateSamplesDistance(gengetopt_args_info& options);
    void SymmetrizeMatrix(CMatrix<double>& m);
    void PrintMatrix(CMatrix<double>& m);
    int WriteMatrix2File(CMatrix<double>& m, char* fileName);
    // Writes the matrices one after another, each as a matrix file, to fileName ("-" is
    // standard output). Failures print their message and throw.
    void WriteMatrices(const std::vector<const CMatrix<double>*>& matrices, const char* fileName);
    // Hands the lines of m's matrix file to write, in order, until it returns false; returns
    // whether every line was taken.
    bool WriteMatrixLines(const CMatrix<double>& m,
                          const std::function<bool(const std::string&)>& write);

    // Tiled runs. PlanTiles splits the list when --blocks is given; with --dry-run it prints
    // the memory estimates and returns true, the run being over; with --tile the pair loops
    // then visit only the tile's cells, which WriteTileFile stores. MergeTileFiles takes the
    // list and both matrices from tile files instead of computing them. Failures throw
    // CTileError.
    bool PlanTiles(gengetopt_args_info& options);
    bool CellWanted(std::int32_t i, std::int32_t j) const;
    // List positions whose texts the run measures: every one, or those of the tile's blocks.
    std::vector<std::uint32_t> MeasuredSequences() const;
    void WriteTileFile(gengetopt_args_info& options);
    void MergeTileFiles(gengetopt_args_info& options);

    std::vector<std::string> m_sequenceFiles;  // --path value + argument-file entry, in file order
    std::int32_t m_count = 0;                  // number of sequence files; both matrices' dimension
    CMatrix<double> m_distanceMatrix;          // [i][j]: distance of the ordered pair (i, j)
    CMatrix<double> m_acsMatrix;               // [i][j]: ACS length of the ordered pair (i, j)
    std::vector<std::uint64_t> m_inputSizes;   // with --blocks: the sizes the split is made from
    std::unique_ptr<CBlockSplit> m_split;      // with --blocks: the list's blocks
    std::int32_t m_tileI = -1;                 // with --tile: its blocks I and J; -1 without
    std::int32_t m_tileJ = -1;
    bool m_longLabels = false;  // rows carry whole labels (--long-labels)
    // Sampling mode with --replicates: matrix s holds in [i][j] the distance of window s of
    // sequence i against sequence j.
    std::vector<CMatrix<double>> m_replicates;
};

#endif
