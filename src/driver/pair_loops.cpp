// The pair loops of whole-sequence and sampling mode: every ordered pair (i, j), the diagonal
// included (or those of one tile), with sequence i as A (row) and sequence j as B (column).
//
// The loop is replayed first for its console text and derived files, exactly as the pair
// loader prints and makes them, keeping each text; then every pair is measured at once by the
// all-pairs engine on all CPUs (or --threads), within --memory. A failure while replaying ends
// the run after the same messages as a pair-by-pair run, before any measurement. A tile
// replays only its own pairs and gives the engine only the texts of its two blocks; any index
// that holds A and B gives the (A, B) cell exactly, so its cells are the whole run's.
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "all_pairs/all_pairs_engine.hpp"
#include "all_pairs/match_measures.hpp"
#include "console/console.hpp"
#include "driver/matrix_generator.hpp"
#include "driver/memory_budget.hpp"
#include "driver/pair_progress.hpp"
#include "driver/run_texts.hpp"
#include "engine/pw_distance_calculator.hpp"
#include "engine/samples_distance_calculator.hpp"
#include "engine/strand_transform.hpp"
#include "engine/window_start.hpp"
#include "suffix_array/progress_line.hpp"

namespace {

// Exit status of a run whose memory budget cannot be met.
constexpr int kMemoryStatus = 2;
// The part of the run's memory that suffix array files worked out ahead of the replay may hold.
constexpr std::uint64_t kAheadShare = 2;

// The engine's view of the run: one column per list entry measured (members, as list
// positions), equal names sharing their text, in the form compared; with --both-strands the
// reverse strand is searched beside each text.
std::vector<all_pairs::Column> ColumnsOf(const std::vector<std::string>& files,
                                         const std::vector<std::uint32_t>& members,
                                         const CRunTexts& texts, CompareForm form) {
    std::vector<all_pairs::Column> columns(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        const std::string& file = files[members[k]];
        columns[k].text = {texts.Text(file), texts.Length(file)};
        columns[k].second = {texts.ReverseStrand(file), texts.Length(file)};
        columns[k].hasSecond = form.bothStrands;
    }
    return columns;
}

// The memory the run may use: --memory, or what the machine allows.
std::uint64_t RunBudget(const gengetopt_args_info& options) {
    return options.memory_given != 0 ? options.memory_arg : DefaultMemoryBudget();
}

// Settings from --memory and --threads; the kept texts count against the budget.
all_pairs::Settings SettingsOf(const gengetopt_args_info& options, const CRunTexts& texts) {
    all_pairs::Settings settings;
    const std::uint64_t budget = RunBudget(options);
    settings.memoryBudget = budget > texts.HeldBytes() ? budget - texts.HeldBytes() : 0;
    // 0: the process-wide cap that --threads set, within the affinity mask.
    settings.threads = 0;
    return settings;
}

[[noreturn]] void MemoryTooSmall(const gengetopt_args_info& options, const CRunTexts& texts,
                                 const all_pairs::MemoryBudgetError& error) {
    const std::uint64_t budget = RunBudget(options);
    std::cout << "CMatrixGenerator: Not enough memory: this run needs at least "
              << error.Needed() + texts.HeldBytes() << " bytes (" << texts.HeldBytes()
              << " for its texts), but may use " << budget << " bytes (--memory). Bailing out..."
              << std::endl;
    std::exit(kMemoryStatus);
}

// Whether cell (i, j) is measured: two different names (equal ones are "Same files...").
bool Measured(const std::vector<std::string>& files, std::size_t i, std::size_t j) {
    return files[i] != files[j];
}

}  // namespace

int CMatrixGenerator::CalculateDistance(gengetopt_args_info& options) {
    const CompareForm form = CompareFormOf(options);
    CRunTexts texts(options.clean_override_given != 0, form);
    const auto wanted = [this](std::int32_t i, std::int32_t j) { return CellWanted(i, j); };
    texts.WorkAhead(m_sequenceFiles, wanted, RunBudget(options) / kAheadShare);
    {
        CPairProgress progress(m_sequenceFiles);
        for (std::int32_t i = 0; i < m_count; ++i) {
            for (std::int32_t j = 0; j < m_count; ++j) {
                if (!CellWanted(i, j)) continue;
                progress.Enter(i, j);
                if (!texts.Replay(m_sequenceFiles[i], m_sequenceFiles[j]))
                    velmor::console::Log() << "Same files..." << std::endl;
            }
        }
    }
    texts.EndAhead();
    const std::vector<std::uint32_t> members = MeasuredSequences();
    if (members.size() < 2) return 0;
    const std::vector<all_pairs::Column> columns = ColumnsOf(m_sequenceFiles, members, texts, form);
    all_pairs::Settings settings = SettingsOf(options, texts);
    const bool noOverlap = options.no_overlap_given != 0;
    const std::size_t n = columns.size();
    std::vector<std::uint64_t> totals(n * n, 0);
    try {
        const auto output = noOverlap ? all_pairs::Output::kLengths : all_pairs::Output::kTotals;
        velmor::ProgressLine progress("Matching",
                                      all_pairs::ProgressTotal(columns, settings, output));
        if (progress.Shown()) settings.progress = &progress.Counter();
        if (noOverlap) {
            all_pairs::ForEachMatchLengths(
                columns, settings,
                [&](std::uint32_t a, std::uint32_t b, const all_pairs::MatchLengths& lengths) {
                    totals[a * n + b] = all_pairs::WindowPieces(lengths, 0, lengths.size());
                });
        } else {
            totals = all_pairs::OverlapTotals(columns, settings);
        }
    } catch (const all_pairs::MemoryBudgetError& error) {
        MemoryTooSmall(options, texts, error);
    }
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            const std::uint32_t i = members[a];
            const std::uint32_t j = members[b];
            if (!Measured(m_sequenceFiles, i, j) || !CellWanted(i, j)) continue;
            const std::uint64_t letters = texts.Measured(m_sequenceFiles[i]);
            const std::uint64_t total =
                noOverlap ? CountedPieces(totals[a * n + b], columns[a].text.size, letters, form)
                          : totals[a * n + b];
            const double acs = CPWDistanceCalculator::AcsLength(letters, total, noOverlap);
            m_acsMatrix[i][j] = acs;
            m_distanceMatrix[i][j] =
                CPWDistanceCalculator::Distance(acs, texts.Measured(m_sequenceFiles[j]));
        }
    }
    return 0;
}

int CMatrixGenerator::CalculateSamplesDistance(gengetopt_args_info& options) {
    const auto runSeed =
        static_cast<std::uint32_t>(options.seed_given != 0 ? options.seed_arg : std::time(nullptr));
    CSamplesDistanceCalculator(options, runSeed).CheckOptions();
    const std::int32_t samples = options.samples_arg > 0 ? options.samples_arg : 0;
    if (options.replicates_given != 0) {
        m_replicates.resize(static_cast<std::size_t>(samples));
        for (CMatrix<double>& replicate : m_replicates)
            replicate.Resize(static_cast<std::uint32_t>(m_count));
    }
    const CompareForm form = CompareFormOf(options);
    CRunTexts texts(options.clean_override_given != 0, form);
    const auto wanted = [this](std::int32_t i, std::int32_t j) { return CellWanted(i, j); };
    texts.WorkAhead(m_sequenceFiles, wanted, RunBudget(options) / kAheadShare);
    std::vector<std::uint32_t> windowLength(m_count, 0);
    {
        CPairProgress progress(m_sequenceFiles);
        for (std::int32_t i = 0; i < m_count; ++i) {
            for (std::int32_t j = 0; j < m_count; ++j) {
                if (!CellWanted(i, j)) continue;
                progress.Enter(i, j);
                if (texts.Replay(m_sequenceFiles[i], m_sequenceFiles[j])) {
                    windowLength[i] = CSamplesDistanceCalculator::WindowLength(
                        options, texts.Length(m_sequenceFiles[i]), m_sequenceFiles[i]);
                } else if (i != j) {
                    for (std::int32_t s = 0; s < samples; ++s)
                        velmor::console::Log() << "Same files..." << std::endl;
                }
            }
        }
    }
    texts.EndAhead();
    const std::vector<std::uint32_t> members = MeasuredSequences();
    if (members.size() < 2 || samples == 0) return 0;
    const std::vector<all_pairs::Column> columns = ColumnsOf(m_sequenceFiles, members, texts, form);
    all_pairs::Settings settings = SettingsOf(options, texts);
    const bool noOverlap = options.no_overlap_given != 0;
    // With --dna-only, the letters compared in window s of row r, [r * samples + s], counted
    // once for every column; windows are keyed by list positions.
    std::vector<std::uint64_t> windowLetters;
    if (form.dnaOnly) {
        for (std::size_t r = 0; r < columns.size(); ++r) {
            const all_pairs::TextSpan text = columns[r].text;
            const std::uint32_t length = windowLength[members[r]];
            for (std::int32_t s = 0; s < samples; ++s) {
                const std::uint32_t start = velmor::WindowStart(
                    runSeed, members[r], static_cast<std::uint32_t>(s), text.size - length);
                windowLetters.push_back(
                    text.size == 0 ? 0 : CountDnaLetters(text.data + start, length));
            }
        }
    }
    try {
        velmor::ProgressLine progress(
            "Matching", all_pairs::ProgressTotal(columns, settings, all_pairs::Output::kLengths));
        if (progress.Shown()) settings.progress = &progress.Counter();
        all_pairs::ForEachMatchLengths(
            columns, settings,
            [&](std::uint32_t row, std::uint32_t column, const all_pairs::MatchLengths& lengths) {
                // Windows are keyed by list positions, so a tile draws the whole run's.
                const std::uint32_t a = members[row];
                const std::uint32_t b = members[column];
                if (!Measured(m_sequenceFiles, a, b) || !CellWanted(a, b)) return;
                const std::uint32_t length = windowLength[a];
                const std::uint32_t range = lengths.size() - length;
                // Prefix sums pay off only for the sums of overlapping mode.
                const all_pairs::CWindowTotals windows(
                    noOverlap ? all_pairs::MatchLengths(nullptr, 0, 0) : lengths);
                double sumDistance = 0.0;
                double sumAcs = 0.0;
                for (std::int32_t s = 0; s < samples; ++s) {
                    const std::uint32_t start =
                        velmor::WindowStart(runSeed, a, static_cast<std::uint32_t>(s), range);
                    const std::uint64_t letters =
                        form.dnaOnly ? windowLetters[std::size_t{row} * samples + s] : length;
                    const std::uint64_t total =
                        noOverlap ? CountedPieces(all_pairs::WindowPieces(lengths, start, length),
                                                  length, letters, form)
                                  : windows.Total(start, length);
                    const double acs = CPWDistanceCalculator::AcsLength(letters, total, noOverlap);
                    const double distance =
                        CPWDistanceCalculator::Distance(acs, texts.Measured(m_sequenceFiles[b]));
                    if (!m_replicates.empty()) m_replicates[s][a][b] = distance;
                    sumDistance += distance;
                    sumAcs += acs;
                }
                m_distanceMatrix[a][b] = sumDistance / samples;
                m_acsMatrix[a][b] = sumAcs / samples;
            });
    } catch (const all_pairs::MemoryBudgetError& error) {
        MemoryTooSmall(options, texts, error);
    }
    return 0;
}
