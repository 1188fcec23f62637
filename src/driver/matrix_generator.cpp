// The run itself: list, output checks, labels, plan, measurement, listings and matrix files,
// strictly in this order.
#include "driver/matrix_generator.hpp"

#include <cmath>
#include <iostream>

#include "console/progress_line.hpp"
#include "derived_files/derived_file_names.hpp"
#include "derived_files/index_folder.hpp"
#include "driver/arg_file.hpp"
#include "driver/input_refusals.hpp"
#include "driver/matrix_output.hpp"
#include "driver/measure_models.hpp"
#include "driver/measure_pairs.hpp"
#include "driver/output_clash.hpp"
#include "driver/pair_table.hpp"
#include "driver/row_labels.hpp"
#include "driver/tile_output.hpp"
#include "driver/tile_plan.hpp"
#include "failures/run_failure.hpp"
#include "tiles/tile_file.hpp"
#include "tiles/tile_options.hpp"

namespace {

// The sampling options name a mode only together.
[[noreturn]] void WrongSamplingOptions() {
    // The exception leaves the constructor before any matrix exists, so a wrong mix of sampling
    // options produces no output file.
    throw velmor::UsageFailure(
        velmor::FailureChannel::kConsole,
        "CMatrixGenerator: Wrong usage of paramater. ;For sampling (or bootstarp) "
        "--samples=number (-s) should be given For sampling (or bootstarp) --samples=number "
        "(-s) should be given, followed by either -sample-size=size (-S) or -portion=portion "
        "(-P). Bailing out...");
}

// Derived files found in the index folder are trusted: one that others can write is refused.
CDerivedNames NamesOf(const RunSettings& settings) {
    if (settings.indexFolder.empty()) return CDerivedNames();
    return CDerivedNames(std::make_shared<const velmor::CIndexFolder>(settings.indexFolder));
}

// Said before the work starts, so that a long run can be stopped and its list mended. Labels
// the front door chose were checked there.
void WarnOfSharedLabels(const std::vector<std::string>& files, const RunSettings& settings) {
    if (!settings.rowLabels.empty()) return;
    std::cerr << SharedLabelWarning(files, settings.longLabels) << std::flush;
}

// One line on the pairs a model leaves without an estimate: how many, and the first few.
void WarnOfUnestimatedPairs(const std::vector<std::string>& files, const CMatrix<double>& m,
                            const std::string& prefix) {
    // At most this many pairs are spelled out and the rest are only counted, so the warning stays
    // one line however long the list is.
    constexpr std::size_t kNamed = 3;
    std::size_t pairs = 0;
    std::string named;
    for (std::uint32_t i = 0; i < m.Size(); ++i) {
        // The matrix is already symmetrised, and a mean with a nan in it is nan, so the cell above
        // the diagonal speaks for both directions of its pair.
        for (std::uint32_t j = i + 1; j < m.Size(); ++j) {
            if (!std::isnan(m[i][j])) continue;
            // Counts before it tests, so pairs goes on past three while named stops growing. With
            // five such pairs, named holds the first three, pairs ends at 5 and the message closes
            // with the ellipsis.
            if (++pairs <= kNamed) {
                named += (pairs > 1 ? ", " : "") + velmor::Printable(files[i]) + " and " +
                         velmor::Printable(files[j]);
            }
        }
    }
    if (pairs == 0) return;
    std::cerr << prefix << pairs << (pairs == 1 ? " pair has" : " pairs have")
              << " no estimate (too little homology found, or saturated), nan in the matrix: "
              << named << (pairs > kNamed ? ", ..." : "") << "." << std::endl;
}

// The cells the plan wants, in the run's mode.
RunMatrices Measure(const std::vector<std::string>& files, const CTilePlan& plan,
                    const RunSettings& settings, const CDerivedNames& names,
                    const velmor::Console& console, const gengetopt_args_info& options,
                    velmor::RunProgress& progress) {
    // Whole mode takes the model path for segments or for a bootstrap. WorkOf in
    // measure_models.cpp tests the same condition to describe the work, so the two must change
    // together.
    switch (settings.mode) {
        case RunMode::whole:
            return settings.TalliesSegments() || settings.bootstrap != 0
                       ? MeasureModels(files, plan, settings, names, console, progress)
                       : MeasureWhole(files, plan, settings, names, console, progress);
        case RunMode::sampling:
            return MeasureSampling(files, plan, settings, names, console, progress,
                                   options.replicates_given != 0);
        // Leaves the switch for the throw below. WrongSamplingOptions does not return, so the
        // function owes no value at its end.
        case RunMode::wrongSampling:
            break;
    }
    WrongSamplingOptions();
}

}  // namespace

CMatrixGenerator::CMatrixGenerator(const gengetopt_args_info& options, const RunSettings& settings,
                                   const velmor::Console& console) {
    const CDerivedNames names = NamesOf(settings);
    // Both option checks come before the list or a tile file is read, so a command line they
    // object to ends the run before any input is touched.
    const std::string tileProblem = TileOptionsProblem(options);
    if (!tileProblem.empty()) throw CTileError(tileProblem);
    const std::string modelProblem = ModelOptionsProblem(options);
    if (!modelProblem.empty()) {
        throw velmor::UsageFailure(velmor::FailureChannel::kStandardError,
                                   "Velmor: " + modelProblem + "\n");
    }

    RunMatrices matrices;
    // A merge measures nothing: the list and the cells come out of the tile files. Both branches
    // leave the list in m_sequenceFiles and the cells in matrices, which is what the common tail
    // after them works on.
    if (options.merge_given != 0) {
        MergedTiles merged = MergeTileFiles(options);
        m_sequenceFiles = std::move(merged.files);
        matrices = std::move(merged.matrices);
        RefuseClashingOutputs(options, m_sequenceFiles, names, settings);
        WarnOfSharedLabels(m_sequenceFiles, settings);
    } else {
        m_sequenceFiles = ReadArgFile(options);
        RefuseClashingOutputs(options, m_sequenceFiles, names, settings);
        WarnOfSharedLabels(m_sequenceFiles, settings);
        // A dry run reads no input.
        if (options.dry_run_given == 0) RefuseInputsOfOtherFormats(m_sequenceFiles, settings);
        // Set by PlanTiles when the run is to stop at the plan. The constructor then returns
        // normally, with m_count still 0 and both member matrices empty.
        bool planOnly = false;
        const CTilePlan plan = PlanTiles(options, settings, m_sequenceFiles, names, &planOnly);
        if (planOnly) return;
        // Called ahead of the measurement, so that a failure here ends the run before the long
        // work and not after it.
        if (plan.IsTile()) PrepareTileFolder(TileFileName(options));
        if (!settings.keptTile.empty()) PrepareTileFolder(settings.keptTile);
        velmor::RunProgress progress(console.ProgressShown());
        // With the whole list kept there is nothing new to measure: 10 files with 10 kept take
        // this branch, while 12 files with 10 kept go through Measure.
        if (plan.Extends() && plan.KeptCount() == m_sequenceFiles.size()) {
            matrices = MeasureKeptOnly(m_sequenceFiles, plan, settings, names, console);
        } else {
            matrices = Measure(m_sequenceFiles, plan, settings, names, console, options, progress);
        }
        if (plan.IsTile()) {
            // A tile run ends with its cells as measured: no averaging, no listing and no matrix
            // file. Those steps come in the run that merges the tiles.
            WriteTileFile(options, m_sequenceFiles, plan, matrices);
            return;
        }
        // Has to follow the measurement, since MeasureModels leaves cells the plan does not want
        // at zero, and to precede the averaging, which would take those zeros for distances.
        plan.FillKeptCells(matrices);
        // Kept before the matrices are symmetrised: a tile holds both directions of a pair.
        if (!settings.keptTile.empty())
            WriteKeptTile(options, settings, m_sequenceFiles, plan, matrices);
    }
    m_count = static_cast<std::int32_t>(m_sequenceFiles.size());
    // Only these two matrices are moved out; the fractions and replicates stay in matrices and are
    // read from there further down.
    m_distanceMatrix = std::move(matrices.distances);
    m_acsMatrix = std::move(matrices.acsLengths);

    // The distances alone are averaged here: 0.10 one way and 0.14 the other become 0.12 in both
    // cells. The ACS lengths keep one value per direction.
    SymmetrizeMatrix(m_distanceMatrix);
    if (settings.model != DistanceModel::acs)
        WarnOfUnestimatedPairs(m_sequenceFiles, m_distanceMatrix, settings.messagePrefix);
    std::ostream& log = console.Log();
    log << "Distance matrix:" << std::endl << "================" << std::endl;
    PrintMatrix(m_distanceMatrix, console);
    log << "ACS length matrix:" << std::endl << "==================" << std::endl;
    PrintMatrix(m_acsMatrix, console);

    // CMatrixFiles keeps a reference to the list, so it is given the member, which outlives it.
    // The lower triangle is possible only with chosen row labels; without them whole rows are
    // written.
    const CMatrixFiles files =
        settings.rowLabels.empty()
            ? CMatrixFiles(m_sequenceFiles, settings.longLabels, console, settings.threads)
            : CMatrixFiles(m_sequenceFiles, settings.rowLabels,
                           settings.format == MatrixFormat::lower, console, settings.threads);
    // The pair table takes the place of the distance matrix file only; the ACS, fraction and
    // replicate files below keep the matrix form.
    if (settings.format == MatrixFormat::tsv) {
        WritePairTable(settings.rowLabels, m_distanceMatrix, m_acsMatrix, matrices.fractions,
                       options.output_arg);
    } else {
        files.WriteMatrix2File(m_distanceMatrix, options.output_arg);
    }
    if (options.ACS_output_given != 0) files.WriteMatrix2File(m_acsMatrix, options.ACS_output_arg);
    // Not symmetrised: the share of the row's sequence that the column's holds.
    if (settings.fraction && options.fraction_given != 0)
        files.WriteMatrix2File(matrices.fractions, options.fraction_arg);
    // Sampling mode's samples and the bootstrap's replicates, each symmetrised as the distance
    // matrix is.
    if (!matrices.replicates.empty()) {
        for (CMatrix<double>& replicate : matrices.replicates) SymmetrizeMatrix(replicate);
        files.WriteMatrices(matrices.replicates, options.replicates_arg);
    }
}

CMatrixGenerator::~CMatrixGenerator() = default;
