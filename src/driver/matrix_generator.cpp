// The run itself: options, argument file, mode choice, computation, listings and matrix files,
// strictly in this order. Every stage either succeeds or ends the run.
#include "driver/matrix_generator.hpp"

#include <cstdlib>
#include <iostream>

#include "console/console.hpp"
#include "driver/row_labels.hpp"
#include "index_dir/index_dir.hpp"
#include "threads/thread_cap.hpp"
#include "tiles/tile_file.hpp"
#include "tiles/tile_options.hpp"

namespace {

// Releases the options record however the run ends; a second release is harmless.
class OptionsGuard {
  public:
    explicit OptionsGuard(gengetopt_args_info& options) : m_options(options) {}
    ~OptionsGuard() { cmdline_parser_free(&m_options); }
    OptionsGuard(const OptionsGuard&) = delete;
    OptionsGuard& operator=(const OptionsGuard&) = delete;

  private:
    gengetopt_args_info& m_options;
};

// The argument file as the reader opens it: the --path value followed by the name.
std::string ArgumentFileName(const gengetopt_args_info& options) {
    return std::string(options.path_arg != nullptr ? options.path_arg : "") +
           (options.arg_file_arg != nullptr ? options.arg_file_arg : "");
}

// Said before the work starts, so that a long run can be stopped and its list mended.
void WarnOfSharedLabels(const std::vector<std::string>& files, bool longLabels) {
    std::cerr << SharedLabelWarning(files, longLabels) << std::flush;
}

}  // namespace

CMatrixGenerator::CMatrixGenerator(int argc, char** argv) {
    gengetopt_args_info options;
    if (cmdline_parser(argc, argv, &options) != 0) {
        std::exit(1);
    }
    OptionsGuard release(options);
    velmor::console::SetQuiet(options.quiet_given != 0);
    velmor::SetThreadCap(options.threads_given != 0 ? static_cast<unsigned>(options.threads_arg)
                                                    : 0);
    if (options.index_dir_given != 0) {
        const std::string refused = velmor::PrepareIndexFolder(options.index_dir_arg);
        if (!refused.empty()) {
            std::cerr << refused << std::endl;
            std::exit(1);
        }
        velmor::SetIndexFolder(options.index_dir_arg);
    }
    const std::string tileProblem = TileOptionsProblem(options);
    if (!tileProblem.empty()) throw CTileError(tileProblem);
    m_longLabels = options.long_labels_given != 0;

    if (options.merge_given != 0) {
        MergeTileFiles(options);
        RefuseClashingOutputs(options, ArgumentFileName(options));
        WarnOfSharedLabels(m_sequenceFiles, m_longLabels);
    } else {
        ReadArgFile(options);
        RefuseClashingOutputs(options, ArgumentFileName(options));
        WarnOfSharedLabels(m_sequenceFiles, m_longLabels);

        m_distanceMatrix.Resize(static_cast<std::uint32_t>(m_count));
        m_acsMatrix.Resize(static_cast<std::uint32_t>(m_count));
        if (PlanTiles(options)) return;

        // Only the presence of the sampling options decides the mode, never their values.
        const bool samples = options.samples_given != 0;
        const bool windowLength = options.sample_size_given != 0 || options.portion_given != 0;
        if (samples && windowLength) {
            CalculateSamplesDistance(options);
        } else if (!samples && !windowLength) {
            CalculateDistance(options);
        } else {
            std::cout << "CMatrixGenerator: Wrong usage of paramater. ;For sampling (or bootstarp) "
                         "--samples=number (-s) should be given "
                      << "For sampling (or bootstarp) --samples=number (-s) should be given, "
                         "followed by either -sample-size=size (-S) "
                      << "or -portion=portion (-P). Bailing out...";
            cmdline_parser_free(&options);
            std::exit(1);
        }
        if (options.tile_given != 0) {
            WriteTileFile(options);
            return;
        }
    }

    SymmetrizeMatrix(m_distanceMatrix);

    std::ostream& log = velmor::console::Log();
    log << "Distance matrix:" << std::endl << "================" << std::endl;
    PrintMatrix(m_distanceMatrix);
    log << "ACS length matrix:" << std::endl << "==================" << std::endl;
    PrintMatrix(m_acsMatrix);

    WriteMatrix2File(m_distanceMatrix, options.output_arg);
    if (options.ACS_output_given != 0) {
        WriteMatrix2File(m_acsMatrix, options.ACS_output_arg);
    }
    // Only sampling mode has samples to write; each is symmetrised as the mean matrix is.
    if (!m_replicates.empty()) {
        std::vector<const CMatrix<double>*> replicates;
        for (CMatrix<double>& replicate : m_replicates) {
            SymmetrizeMatrix(replicate);
            replicates.push_back(&replicate);
        }
        WriteMatrices(replicates, options.replicates_arg);
    }

    cmdline_parser_free(&options);
}

CMatrixGenerator::~CMatrixGenerator() = default;
