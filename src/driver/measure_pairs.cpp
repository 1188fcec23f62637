/*
 * Fills the distance and ACS length matrices of a run in two phases: a replay of the wanted pairs
 * loads the texts, then one engine call over all loaded texts yields match totals or lengths that
 * are turned into cells. Two index spaces meet here: the engine and the arrays built beside it
 * count positions in members, while the matrices, the plan and the window draws count positions in
 * files, and members[k] leads from the first to the second. The text store must outlive the
 * columns built from it, and its FinishArrays is called on each way out after a replay. A run with
 * nothing new to measure skips both phases and just loads and checks its texts.
 */
#include "driver/measure_pairs.hpp"

#include <cstdint>

#include "all_pairs/all_pairs_engine.hpp"
#include "all_pairs/generalized_index.hpp"
#include "all_pairs/match_measures.hpp"
#include "derived_files/run_texts.hpp"
#include "distances/acs_distance.hpp"
#include "distances/sampling_windows.hpp"
#include "driver/pair_replay.hpp"
#include "failures/run_failure.hpp"
#include "sequences/strand_transform.hpp"

RunMatrices MeasureWhole(const std::vector<std::string>& files, const CTilePlan& plan,
                         const RunSettings& settings, const CDerivedNames& names,
                         const velmor::Console& console, velmor::RunProgress& progress) {
    const auto count = static_cast<std::uint32_t>(files.size());
    RunMatrices result;
    result.distances.Resize(count);
    result.acsLengths.Resize(count);
    CRunTexts texts(TextOptions(settings, false, console.Quiet()), names, console);
    const std::vector<std::uint32_t> members =
        ReplayWholeLoads(files, plan, settings, texts, progress, console, result);
    // With fewer than two members there is no pair for the engine; the matrices go back as the
    // replay left them.
    if (members.size() < 2) {
        texts.FinishArrays();
        return result;
    }
    const std::vector<all_pairs::Column> columns = ColumnsOf(files, members, texts, settings.form);
    all_pairs::Settings engine = EngineSettings(settings, texts);
    engine.cells = plan.Cells(members);
    TakeArraysFromIndex(engine, texts, files, members, columns);
    const std::size_t n = columns.size();
    // One slot per ordered pair of member positions, row first: with n = 3, pair (1, 2) is slot 1
    // * 3 + 2 = 5. n is a size_t, so the product is not cut to 32 bits.
    std::vector<std::uint64_t> totals(n * n, 0);
    try {
        const auto output =
            settings.noOverlap ? all_pairs::Output::kLengths : all_pairs::Output::kTotals;
        const std::uint64_t units = all_pairs::ProgressTotal(columns, engine, output);
        DeclareStages(progress, texts.AheadBytes(), static_cast<double>(units));
        const auto matching = progress.Begin(kMatching, units);
        // The counter belongs to matching, which ends with the try block, so engine must not be
        // run again after it.
        engine.progress = &matching->Counter();
        if (settings.noOverlap) {
            all_pairs::ForEachMatchLengths(
                columns, engine,
                [&](std::uint32_t a, std::uint32_t b, const all_pairs::MatchLengths& lengths) {
                    // The whole sequence is treated as a single window that starts at 0 and spans
                    // every length.
                    totals[a * n + b] = all_pairs::WindowPieces(lengths, 0, lengths.size());
                });
        } else {
            totals = all_pairs::OverlapTotals(columns, engine);
        }
    } catch (const all_pairs::MemoryBudgetError& error) {
        texts.FinishArrays();
        MemoryTooSmall(settings, texts, error);
    }
    texts.FinishArrays();
    const std::vector<std::uint64_t> measured = MeasuredLetters(files, members, texts);
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            const std::uint32_t i = members[a];
            const std::uint32_t j = members[b];
            // i and j are list positions, a and b member positions; mixing them goes unnoticed in
            // a full run but misplaces cells in a tile. A skipped cell keeps what the replay left
            // in it.
            if (!Measured(files, i, j) || !plan.Wanted(i, j)) continue;
            const std::uint64_t letters = measured[a];
            const std::uint64_t total =
                settings.noOverlap
                    ? CountedPieces(totals[a * n + b], columns[a].text.size, letters, settings.form)
                    : totals[a * n + b];
            const double acs = AcsLength(letters, total, settings.noOverlap);
            result.acsLengths[i][j] = acs;
            // The ACS length rests on the letters of A, the distance also on those of B, so cells
            // (i, j) and (j, i) are worked out separately.
            result.distances[i][j] = Distance(acs, measured[b]);
        }
    }
    return result;
}

// Each cell is the mean over the sampled windows of A; the distance is computed per window and
// then averaged, not derived from the averaged ACS length.
RunMatrices MeasureSampling(const std::vector<std::string>& files, const CTilePlan& plan,
                            const RunSettings& settings, const CDerivedNames& names,
                            const velmor::Console& console, velmor::RunProgress& progress,
                            bool replicates) {
    CheckSamplingOptions(settings.sampling);
    const auto count = static_cast<std::uint32_t>(files.size());
    // A negative count becomes 0 before the conversion; cast directly, -1 would turn into
    // 4294967295 samples.
    const std::uint32_t samples =
        settings.sampling.samples > 0 ? static_cast<std::uint32_t>(settings.sampling.samples) : 0;
    RunMatrices result;
    result.distances.Resize(count);
    result.acsLengths.Resize(count);
    if (replicates) {
        result.replicates.resize(samples);
        for (CMatrix<double>& replicate : result.replicates) replicate.Resize(count);
    }
    CRunTexts texts(TextOptions(settings, false, console.Quiet()), names, console);
    // Indexed by list position; a row for which no pair was loaded stays 0.
    std::vector<std::uint32_t> windowLength(count, 0);
    ReplayPairs(files, plan, settings, texts, progress, console.Quiet(),
                [&](std::uint32_t i, std::uint32_t j) {
                    if (texts.LoadPair(files[i], files[j])) {
                        windowLength[i] =
                            WindowLength(settings.sampling, texts.Length(files[i]), files[i]);
                        return true;
                    }
                    // The diagonal prints nothing; another pair that is not loaded prints its line
                    // once per sample, so three times with three samples.
                    if (i != j)
                        for (std::uint32_t s = 0; s < samples; ++s)
                            console.Log() << "Same files..." << std::endl;
                    return false;
                });
    result.texts = MatchedTexts(files, texts);
    const std::vector<std::uint32_t> members = plan.Members(count);
    // Stopping at zero samples also keeps the averages below from dividing by zero.
    if (members.size() < 2 || samples == 0) {
        texts.FinishArrays();
        return result;
    }
    const std::vector<all_pairs::Column> columns = ColumnsOf(files, members, texts, settings.form);
    all_pairs::Settings engine = EngineSettings(settings, texts);
    engine.cells = plan.Cells(members);
    TakeArraysFromIndex(engine, texts, files, members, columns);
    const std::vector<std::uint64_t> measured = MeasuredLetters(files, members, texts);
    const bool noOverlap = settings.noOverlap;
    const CompareForm form = settings.form;
    const std::uint32_t runSeed = settings.seed;
    // With --dna-only, the letters compared in window s of row r, [r * samples + s], counted
    // once for every column; windows are keyed by list positions.
    std::vector<std::uint64_t> windowLetters;
    if (form.dnaOnly) {
        for (std::size_t r = 0; r < columns.size(); ++r) {
            const all_pairs::TextSpan text = columns[r].text;
            const std::uint32_t length = windowLength[members[r]];
            for (std::uint32_t s = 0; s < samples; ++s) {
                // Seed, list position, sample number and range must match the draw in the engine
                // callback, or the letters counted here belong to a different window.
                const std::uint32_t start =
                    velmor::WindowStart(runSeed, members[r], s, text.size - length);
                // An empty text still adds its zeros, which keeps the index aligned: with 100
                // samples, window 5 of row 2 is entry 205.
                windowLetters.push_back(
                    text.size == 0 ? 0 : CountDnaLetters(text.data + start, length));
            }
        }
    }
    try {
        // Lengths are needed in both overlap modes, since a total over the whole sequence cannot
        // be split into windows.
        const std::uint64_t units =
            all_pairs::ProgressTotal(columns, engine, all_pairs::Output::kLengths);
        DeclareStages(progress, texts.AheadBytes(), static_cast<double>(units));
        const auto matching = progress.Begin(kMatching, units);
        engine.progress = &matching->Counter();
        all_pairs::ForEachMatchLengths(
            columns, engine,
            [&](std::uint32_t row, std::uint32_t column, const all_pairs::MatchLengths& lengths) {
                // Windows are keyed by list positions, so a tile draws the whole run's.
                const std::uint32_t a = members[row];
                const std::uint32_t b = members[column];
                if (!Measured(files, a, b) || !plan.Wanted(a, b)) return;
                const std::uint32_t length = windowLength[a];
                // The last start at which the window still fits: 1000 positions and a window of
                // 100 give 900. The window must not be longer than the text, or the unsigned
                // result wraps.
                const std::uint32_t range = lengths.size() - length;
                // Prefix sums pay off only for the sums of overlapping mode.
                const all_pairs::CWindowTotals windows(
                    noOverlap ? all_pairs::MatchLengths(nullptr, 0, 0) : lengths);
                double sumDistance = 0.0;
                double sumAcs = 0.0;
                for (std::uint32_t s = 0; s < samples; ++s) {
                    // The start does not depend on b, so all columns of a row are measured over
                    // the same windows of A.
                    const std::uint32_t start = velmor::WindowStart(runSeed, a, s, range);
                    // row is widened before multiplying, as 50000 rows of 100000 samples would
                    // overflow 32 bits. Without --dna-only every position of the window counts as
                    // a letter.
                    const std::uint64_t letters =
                        form.dnaOnly ? windowLetters[std::size_t{row} * samples + s] : length;
                    const std::uint64_t total =
                        noOverlap ? CountedPieces(all_pairs::WindowPieces(lengths, start, length),
                                                  length, letters, form)
                                  : windows.Total(start, length);
                    const double acs = AcsLength(letters, total, noOverlap);
                    const double distance = Distance(acs, measured[column]);
                    // replicates is empty unless it was asked for, so this test stands in for the
                    // flag.
                    if (!result.replicates.empty()) result.replicates[s][a][b] = distance;
                    sumDistance += distance;
                    sumAcs += acs;
                }
                result.distances[a][b] = sumDistance / samples;
                result.acsLengths[a][b] = sumAcs / samples;
            });
    } catch (const all_pairs::MemoryBudgetError& error) {
        texts.FinishArrays();
        MemoryTooSmall(settings, texts, error);
    }
    texts.FinishArrays();
    return result;
}

// Cells keep their values from Resize; the matrices exist so that the result has the shape of the
// current list.
RunMatrices MeasureKeptOnly(const std::vector<std::string>& files, const CTilePlan& plan,
                            const RunSettings& settings, const CDerivedNames& names,
                            const velmor::Console& console) {
    const auto count = static_cast<std::uint32_t>(files.size());
    RunMatrices result;
    result.distances.Resize(count);
    result.acsLengths.Resize(count);
    if (settings.fraction) result.fractions.Resize(count);
    result.replicates.resize(settings.bootstrap);
    for (CMatrix<double>& replicate : result.replicates) replicate.Resize(count);
    CRunTexts texts(TextOptions(settings), names, console);
    texts.PrepareTextsAhead(files, settings.memory / kAheadShare);
    for (const std::string& file : files) texts.LoadText(file);
    texts.EndAhead();
    // Needs the texts loaded above, and the check against the tile needs this list, so the order
    // is fixed.
    result.texts = MatchedTexts(files, texts);
    plan.CheckKeptTexts(result.texts);
    return result;
}
