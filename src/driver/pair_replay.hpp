// What every pair loop of a run shares: the texts' options, the engine's view of the texts and
// its settings, the replay of the pair loop for its console text and derived files (every text
// prepared ahead on all CPUs), the run's progress stages, and the failure of a budget too small.
#ifndef VELMOR_DRIVER_PAIR_REPLAY_HPP
#define VELMOR_DRIVER_PAIR_REPLAY_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "all_pairs/all_pairs_engine.hpp"
#include "all_pairs/generalized_index.hpp"
#include "console/console.hpp"
#include "console/progress_line.hpp"
#include "derived_files/run_texts.hpp"
#include "driver/run_matrices.hpp"
#include "driver/run_settings.hpp"
#include "driver/tile_plan.hpp"

// The part of the run's memory that texts prepared ahead of the replay may hold.
constexpr std::uint64_t kAheadShare = 2;
// Units of the run's progress per byte of input prepared (read or cleaned, suffix array checked
// or sorted), against the engine's units (see all_pairs::ProgressTotal).
constexpr double kPrepareWeightPerByte = 24.0;
constexpr const char* kPreparing = "Preparing texts";
constexpr const char* kMatching = "Matching";

// The options of the run's texts; keepArrays: B's suffix arrays stay in memory; quiet: the
// run's loop prints nothing, so the suffix arrays it builds can wait for the engine's index
// (TakeArraysFromIndex).
CRunTexts::Options TextOptions(const RunSettings& settings, bool keepArrays = false,
                               bool quiet = false);

// The engine's settings made to take the texts' waiting suffix arrays from each index as it is
// sorted, rather than sort the same letters twice (members: the columns' list positions). After
// the engine, or instead of it, the texts sort what still waits (CRunTexts::FinishArrays).
void TakeArraysFromIndex(all_pairs::Settings& engine, CRunTexts& texts,
                         const std::vector<std::string>& files,
                         const std::vector<std::uint32_t>& members,
                         const std::vector<all_pairs::Column>& columns);

// The engine's view of the run: one column per list entry measured (members, as list
// positions), equal names sharing their text, in the form compared; with --both-strands the
// reverse strand is searched beside each text.
std::vector<all_pairs::Column> ColumnsOf(const std::vector<std::string>& files,
                                         const std::vector<std::uint32_t>& members,
                                         const CRunTexts& texts, CompareForm form);

// The letters each member counts (CRunTexts::Measured), looked up once per text: the loops over
// pairs would look them up in a map of names a million times for 1,000 genomes.
std::vector<std::uint64_t> MeasuredLetters(const std::vector<std::string>& files,
                                           const std::vector<std::uint32_t>& members,
                                           const CRunTexts& texts);

// The engine's settings: the run's threads, and its memory less the kept texts and `kept`
// bytes more that the run holds beside the engine.
all_pairs::Settings EngineSettings(const RunSettings& settings, const CRunTexts& texts,
                                   std::uint64_t kept = 0);

// kept: what the run holds beside the engine and its texts, as EngineSettings was told.
[[noreturn]] void MemoryTooSmall(const RunSettings& settings, const CRunTexts& texts,
                                 const all_pairs::MemoryBudgetError& error, std::uint64_t kept = 0);

// Whether cell (i, j) is measured: two different names (equal ones are "Same files...").
bool Measured(const std::vector<std::string>& files, std::size_t i, std::size_t j);

// The run's stages and their weights, as far as they are known: the matching's from the input
// sizes until the texts are there.
void DeclareStages(velmor::RunProgress& progress, std::uint64_t preparing, double matching);

// The clean text of every sequence the run loaded, as it read it.
std::vector<RunMatrices::MatchedText> MatchedTexts(const std::vector<std::string>& files,
                                                   const CRunTexts& texts);

// Replays the pair loop over the wanted cells: every text prepared ahead, in the replay's order,
// while each pair goes through `pair(i, j)` in turn, which returns whether A and B were loaded
// and checked in their roles. The work ahead ends before the stage does, however the replay
// ends. A quiet run prints nothing per pair, and a pair whose A and B have both been checked in
// those roles before can fail no check: such pairs are left out, so that the replay of N texts
// costs N steps, not N squared, with the same failures and files as the whole loop.
template <class Pair>
void ReplayPairs(const std::vector<std::string>& files, const CTilePlan& plan,
                 const RunSettings& settings, CRunTexts& texts, velmor::RunProgress& progress,
                 bool quiet, Pair pair) {
    const auto stage = progress.Begin(kPreparing, 0);
    struct AheadEnd {
        CRunTexts& texts;
        ~AheadEnd() { texts.EndAhead(); }
    } aheadEnd{texts};
    const auto wanted = [&](std::uint32_t i, std::uint32_t j) { return plan.Wanted(i, j); };
    texts.PrepareAhead(files, wanted, settings.memory / kAheadShare, &stage->Counter());
    const std::uint64_t bytes = texts.AheadBytes();
    const auto members = static_cast<double>(plan.Members(files.size()).size());
    const auto indexUnits = static_cast<double>(all_pairs::CGeneralizedIndex::IndexUnits(1));
    DeclareStages(progress, bytes, static_cast<double>(bytes) * (members + indexUnits));
    stage->SetUnits(bytes);
    const auto count = static_cast<std::uint32_t>(files.size());
    std::vector<std::uint8_t> checkedAsA(count, 0), checkedAsB(count, 0);
    try {
        for (std::uint32_t i = 0; i < count; ++i) {
            for (std::uint32_t j = 0; j < count; ++j) {
                if (!wanted(i, j) || (quiet && checkedAsA[i] && checkedAsB[j])) continue;
                if (pair(i, j)) checkedAsA[i] = checkedAsB[j] = 1;
            }
        }
        if (plan.Extends()) plan.CheckKeptTexts(MatchedTexts(files, texts));
    } catch (...) {
        // The suffix arrays waiting for the engine's index are stored first, as the loop would
        // have stored them before it failed; a failure to store one, earlier in the loop, is
        // passed on instead.
        texts.FinishArrays();
        throw;
    }
}

// The start of a whole-sequence loop: the pair loop replayed with its loading text ("Same
// files..." for equal names), the matched texts recorded in result, and the members of the
// plan's index.
std::vector<std::uint32_t> ReplayWholeLoads(const std::vector<std::string>& files,
                                            const CTilePlan& plan, const RunSettings& settings,
                                            CRunTexts& texts, velmor::RunProgress& progress,
                                            const velmor::Console& console, RunMatrices& result);

#endif
