/*
 * Measures the pairs of runs that tally segments or draw bootstrap replicates. The engine hands
 * each ordered pair of texts to a callback, which stores the total match length and, as the
 * settings ask, resamples the lengths or turns match samples into anchors, a segment tally and a
 * summary. These land in flat arrays with one cell per ordered pair. Only after the engine has
 * finished does a last pass fill the result matrices, because a model distance joins the summaries
 * of both directions. WorkOf describes the same choice of engine output and the same bytes per
 * cell, so it has to stay in step with MeasureModels.
 */
#include "driver/measure_models.hpp"

#include <algorithm>

#include "all_pairs/all_pairs_engine.hpp"
#include "derived_files/run_texts.hpp"
#include "distances/acs_distance.hpp"
#include "driver/pair_replay.hpp"
#include "models/acs_replicates.hpp"
#include "models/anchor_locator.hpp"
#include "models/chance_floor.hpp"
#include "models/direction_summary.hpp"
#include "parallel/parallel_for.hpp"
#include "sequences/strand_transform.hpp"

namespace {

// What the models need of each text of the engine's columns, in the form compared.
struct ModelText {
    models::Text text;             // as A: the text itself
    models::CLetterIndex letters;  // as A: its letters in any range
    models::Text strands[2];       // as B: its text, and with both strands its reverse strand
    models::SearchedText b;        // as B: the searched text and its suffix array
    // Combined with the other sequence's composition in chanceOf, from which the pair's floor is
    // derived.
    models::Composition composition;
    std::uint64_t searchedLetters = 0;  // letters searched as B, both strands counted
};

// Entry k describes members[k], so a callback can look up its texts by the engine's own a and b.
// The vector has its full size before the threads start and each task fills only its own entry, so
// no lock is needed.
std::vector<ModelText> ModelTexts(const std::vector<std::string>& files,
                                  const std::vector<std::uint32_t>& members, const CRunTexts& texts,
                                  CompareForm form, unsigned threads) {
    std::vector<ModelText> model(members.size());
    velmor::parallel_for(members.size(), threads, [&](std::size_t k) {
        const std::string& file = files[members[k]];
        ModelText& m = model[k];
        const std::uint32_t length = texts.Length(file);
        m.text = {texts.Text(file), length};
        m.strands[0] = m.text;
        // Without both strands the second entry keeps its default value; form.bothStrands decides
        // this and the doubling of searchedLetters alike.
        if (form.bothStrands) m.strands[1] = {texts.ReverseStrand(file), length};
        m.b = {texts.Text(file), texts.SearchedLength(file), length, texts.SuffixArray(file)};
        m.letters = models::CLetterIndex(m.text);
        m.composition = models::CompositionOf(m.text.data, length);
        // The reverse strand adds as many letters again: 1,000 DNA letters count as 2,000 when
        // both strands are searched.
        m.searchedLetters = CountDnaLetters(m.text.data, length) * (form.bothStrands ? 2 : 1);
    });
    return model;
}

// The bootstrap of the ACS distance resamples the match at every position, which only the
// engine's lengths give; the segments take their samples from them too then.
bool ResamplesLengths(const RunSettings& settings) {
    // False for the other models even with a bootstrap, as their replicates are drawn from the
    // segment tallies, and false for the ACS distance without one.
    return settings.bootstrap > 0 && settings.model == DistanceModel::acs;
}

// What each cell keeps until its pair is done: the segments' summary with its replicates, or the
// ACS distance's replicates.
std::uint64_t CellBytes(const RunSettings& settings) {
    // With 100 replicates and 8-byte doubles a cell takes 800 bytes, plus one summary if the
    // fraction is wanted too. The factor is widened first so that the product is computed in 64
    // bits.
    if (ResamplesLengths(settings)) {
        return std::uint64_t{settings.bootstrap} * sizeof(double) +
               (settings.fraction ? sizeof(models::DirectionSummary) : 0);
    }
    return sizeof(models::DirectionSummary) +
           std::uint64_t{settings.bootstrap} * sizeof(models::WeightedSums);
}

// Any model other than raw gets Jc, so callers have to deal with the ACS distance before they come
// here.
double ModelDistance(DistanceModel model, const models::WeightedSums& sums) {
    return model == DistanceModel::raw ? sums.P() : sums.Jc();
}

}  // namespace

TileWork WorkOf(const RunSettings& settings) {
    TileWork work;
    // Without segments or a bootstrap only the kind of output is set, and the other fields keep
    // their defaults.
    const bool models = settings.TalliesSegments() || settings.bootstrap != 0;
    if (!models) {
        work.output = settings.noOverlap || settings.samplesGiven ? all_pairs::Output::kLengths
                                                                  : all_pairs::Output::kTotals;
        return work;
    }
    work.output =
        ResamplesLengths(settings) ? all_pairs::Output::kLengths : all_pairs::Output::kSamples;
    // Only AnchorsOf needs the suffix arrays here, to locate matches in B; a bootstrap of plain
    // ACS lengths does without them.
    work.suffixArrays = settings.TalliesSegments();
    work.cellBytes = CellBytes(settings);
    // One matrix per replicate and one for the fractions: 100 replicates with the fraction make
    // 101.
    work.extraMatrices = settings.bootstrap + (settings.fraction ? 1 : 0);
    if (settings.TalliesSegments()) work.threadBytesPerLetter = kPairBytesPerLetter;
    return work;
}

RunMatrices MeasureModels(const std::vector<std::string>& files, const CTilePlan& plan,
                          const RunSettings& settings, const CDerivedNames& names,
                          const velmor::Console& console, velmor::RunProgress& progress) {
    const auto count = static_cast<std::uint32_t>(files.size());
    const std::uint32_t replicates = settings.bootstrap;
    // The matrices span the whole list although the engine may see only part of it; cells that
    // nobody fills stay zero.
    RunMatrices result;
    result.distances.Resize(count);
    result.acsLengths.Resize(count);
    result.replicates.resize(replicates);
    for (CMatrix<double>& replicate : result.replicates) replicate.Resize(count);
    if (settings.fraction) {
        // A sequence is wholly homologous to itself, whatever name it is listed under.
        result.fractions.Resize(count);
        for (std::uint32_t i = 0; i < count; ++i)
            for (std::uint32_t j = 0; j < count; ++j)
                if (!Measured(files, i, j)) result.fractions[i][j] = 1;
    }
    const bool segments = settings.TalliesSegments();
    const bool lengthsPath = ResamplesLengths(settings);
    // The models locate their matches in B's own suffix array.
    CRunTexts texts(TextOptions(settings, segments, console.Quiet()), names, console);
    // The positions in the list that are left for the engine. From here on a and b index members,
    // while i and j index files, and members[a] leads from one to the other.
    const std::vector<std::uint32_t> members =
        ReplayWholeLoads(files, plan, settings, texts, progress, console, result);
    // Fewer than two sequences make no pair, so the result is returned as it stands. The arrays
    // are finished here too, as they are after the engine's run.
    if (members.size() < 2) {
        texts.FinishArrays();
        return result;
    }
    const std::vector<all_pairs::Column> columns = ColumnsOf(files, members, texts, settings.form);
    const std::vector<ModelText> model =
        ModelTexts(files, members, texts, settings.form, settings.threads);
    const std::size_t n = columns.size();
    const std::vector<std::uint64_t> measured = MeasuredLetters(files, members, texts);
    // The segments' replicates when they give the distance, the ACS distance's otherwise.
    const models::BootstrapPlan bootstrap{settings.seed, lengthsPath ? 0 : replicates};

    // Row a, column b sits at a * n + b: with n = 4, the pair (2, 1) is cell 9. Each callback
    // writes only the cells of its own ordered pair.
    std::vector<std::uint64_t> totals(n * n, 0);
    std::vector<models::DirectionSummary> summaries(segments ? n * n : 0);
    // With 100 replicates, replicate 5 of cell 9 is at 905. The array stays empty unless the
    // lengths are resampled.
    std::vector<double> acsReplicates(lengthsPath ? n * n * replicates : 0);  // [cell * R + r]
    std::uint64_t longest = 0;
    for (const all_pairs::Column& column : columns)
        longest = std::max<std::uint64_t>(longest, column.text.size);
    // Allows for all threads working at once on a pair with the longest text, so the reserve holds
    // whichever pairs coincide.
    const std::uint64_t pairWork =
        segments ? std::uint64_t{settings.threads} * kPairBytesPerLetter * longest : 0;
    const std::uint64_t kept = n * n * CellBytes(settings) + pairWork;
    all_pairs::Settings engine = EngineSettings(settings, texts, kept);
    // Limits the engine to the cells the plan wants. It is set before ProgressTotal reads the
    // settings, so that the progress total is worked out from the same cells.
    engine.cells = plan.Cells(members);
    TakeArraysFromIndex(engine, texts, files, members, columns);
    // The floor depends on the direction, since it uses the letters searched in b: (a, b) and (b,
    // a) can have different floors.
    auto chanceOf = [&](std::uint32_t a, std::uint32_t b) {
        const double q = models::AgreementChance(model[a].composition, model[b].composition);
        return models::PairChance{models::AnchorFloor(model[b].searchedLetters, q), q};
    };
    auto floorOf = [&](std::uint32_t a, std::uint32_t b) { return chanceOf(a, b).floor; };
    // Turns one direction's samples into its summary. It passes members[a], the position in the
    // list, so the number given to the bootstrap does not shift when other sequences drop out of
    // the engine's columns.
    auto tally = [&](std::uint32_t a, std::uint32_t b,
                     const std::vector<all_pairs::MatchSample>& samples) {
        const std::vector<models::Anchor> anchors =
            models::AnchorsOf(samples, model[a].text, model[b].b);
        const models::DirectionTally counts = models::TallySegments(
            anchors, model[a].text, model[a].letters, model[b].strands, chanceOf(a, b));
        summaries[a * n + b] = models::SummaryOf(counts, members[a], bootstrap);
    };
    try {
        const auto output = lengthsPath ? all_pairs::Output::kLengths : all_pairs::Output::kSamples;
        const std::uint64_t units = all_pairs::ProgressTotal(columns, engine, output);
        DeclareStages(progress, texts.AheadBytes(), static_cast<double>(units));
        const auto matching = progress.Begin(kMatching, units);
        // The engine holds a bare pointer to the counter, so matching has to live until the engine
        // call below has returned.
        engine.progress = &matching->Counter();
        if (!lengthsPath) {
            // AnchorsOf takes the first sample of each match only.
            const all_pairs::SampleRule rule{kSampleStep, floorOf, true};
            all_pairs::ForEachPairSamples(columns, engine, rule,
                                          [&](std::uint32_t a, std::uint32_t b, std::uint64_t total,
                                              const std::vector<all_pairs::MatchSample>& samples) {
                                              totals[a * n + b] = total;
                                              tally(a, b, samples);
                                          });
        } else {
            all_pairs::ForEachMatchLengths(
                columns, engine,
                [&](std::uint32_t a, std::uint32_t b, const all_pairs::MatchLengths& lengths) {
                    // This path delivers lengths and no total, so the total is summed here in 64
                    // bits: lengths 3, 2 and 1 give 6.
                    std::uint64_t total = 0;
                    for (std::uint32_t p = 0; p < lengths.size(); ++p) total += lengths[p];
                    totals[a * n + b] = total;
                    // Built once per pair and shared by its replicates, which differ only in the
                    // number r passed with the seed.
                    const models::AcsBlocks blocks =
                        models::AcsBlocksOf(lengths, model[a].text, settings.form.dnaOnly);
                    for (std::uint32_t r = 0; r < replicates; ++r)
                        acsReplicates[(a * n + b) * replicates + r] =
                            models::AcsReplicate(blocks, members[a], settings.seed, r, measured[b]);
                    // Reduces the lengths to the first sample of each match, with the same step
                    // and floor as the sampling path, so tally gets the same kind of input from
                    // both.
                    if (segments)
                        tally(a, b,
                              models::FirstSamplesOfEachMatch(
                                  models::SamplesOf(lengths, kSampleStep, floorOf(a, b))));
                });
        }
    } catch (const all_pairs::MemoryBudgetError& error) {
        // The arrays are finished before the error is reported, with the same kept figure the
        // engine settings were made from.
        texts.FinishArrays();
        MemoryTooSmall(settings, texts, error, kept);
    }
    texts.FinishArrays();

    // Runs once the engine is done, since cell (a, b) also reads the summary of (b, a), which may
    // have been filled later.
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            const std::uint32_t i = members[a];
            const std::uint32_t j = members[b];
            // Skipped cells keep what they had: zero, the fraction of 1 set above, or a value put
            // there by ReplayWholeLoads.
            if (!Measured(files, i, j) || !plan.Wanted(i, j)) continue;
            const std::size_t cell = a * n + b;
            const double acs = AcsLength(measured[a], totals[cell], false);
            result.acsLengths[i][j] = acs;
            if (lengthsPath) {
                for (std::uint32_t r = 0; r < replicates; ++r)
                    result.replicates[r][i][j] = acsReplicates[cell * replicates + r];
            }
            // The length comes from a's letters and total, the distance then from that length and
            // b's letters, so the two directions can differ.
            if (settings.model == DistanceModel::acs) {
                result.distances[i][j] = Distance(acs, measured[b]);
            }
            if (!segments) continue;
            const models::DirectionSummary& ab = summaries[cell];
            const models::DirectionSummary& ba = summaries[b * n + a];
            // Taken from this direction alone, unlike the model distances below, so the fraction
            // matrix need not be symmetric.
            if (settings.fraction) result.fractions[i][j] = ab.Fraction();
            // The ACS distance and its replicates are already in place. Going on would overwrite
            // them from summaries that were made with no replicates.
            if (settings.model == DistanceModel::acs) continue;
            result.distances[i][j] =
                ModelDistance(settings.model, models::PairSums(ab.sums, ba.sums));
            // Replicate r of one direction is joined with replicate r of the other, just as the
            // distance joins the two full sums.
            for (std::uint32_t r = 0; r < replicates; ++r) {
                result.replicates[r][i][j] = ModelDistance(
                    settings.model, models::PairSums(ab.replicates[r], ba.replicates[r]));
            }
        }
    }
    return result;
}
