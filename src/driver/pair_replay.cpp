/*
 * Joins the run's prepared texts to the matching engine. ReplayWholeLoads runs the pair loop
 * first, so that the texts are loaded, and returns the list positions that ColumnsOf and
 * MeasuredLetters turn into arrays in the same order. EngineSettings gives the engine the memory
 * the texts leave over, and TakeArraysFromIndex adds a callback through which suffix arrays flow
 * back from the engine's index into the texts. MemoryTooSmall turns the engine's own shortage into
 * a figure for the whole run.
 */
#include "driver/pair_replay.hpp"

#include <set>
#include <stdexcept>

#include "all_pairs/member_arrays.hpp"
#include "failures/run_failure.hpp"

CRunTexts::Options TextOptions(const RunSettings& settings, bool keepArrays, bool quiet) {
    CRunTexts::Options options;
    options.deferSorts = quiet;
    options.cleanOverride = settings.cleanOverride;
    options.form = settings.form;
    options.threads = settings.threads;
    options.memoryBudget = settings.memory;
    options.keepArrays = keepArrays;
    options.inMemory = !settings.derivedFilesOnDisk;
    return options;
}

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

std::vector<std::uint64_t> MeasuredLetters(const std::vector<std::string>& files,
                                           const std::vector<std::uint32_t>& members,
                                           const CRunTexts& texts) {
    // Entry k belongs to files[members[k]], not to files[k], the same order as ColumnsOf gives its
    // columns.
    std::vector<std::uint64_t> letters(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) letters[k] = texts.Measured(files[members[k]]);
    return letters;
}

void TakeArraysFromIndex(all_pairs::Settings& engine, CRunTexts& texts,
                         const std::vector<std::string>& files,
                         const std::vector<std::uint32_t>& members,
                         const std::vector<all_pairs::Column>& columns) {
    // The callback holds references only, so the texts, both lists and the columns must outlive
    // every use of these engine settings.
    engine.onSorted = [&texts, &files, &members,
                       &columns](const all_pairs::CSortedMembers& sorted) {
        if (texts.WaitingArrays().empty()) return;
        // Texts with bytes below "#" are not in their own order in the index: sorted alone, now,
        // for the sweeps may read them.
        if (!sorted.OwnOrder()) {
            texts.FinishArrays();
            return;
        }
        const std::set<std::string> waiting(texts.WaitingArrays().begin(),
                                            texts.WaitingArrays().end());
        std::vector<all_pairs::CSortedMembers::Wanted> wanted;
        std::vector<std::string> taken;
        std::set<std::string> met;  // equal names share one text
        for (std::uint32_t m = 0; m < sorted.Members().size(); ++m) {
            // Two steps lead to a name: m counts within this index, column within columns, and
            // members gives the list position. With members {0, 3, 5}, a sorted member naming
            // column 2 is files[5].
            const std::uint32_t column = sorted.Members()[m];
            const std::string& file = files[members[column]];
            if (waiting.count(file) == 0 || !met.insert(file).second) continue;
            // Checked before any room is asked for, since an array of another length would not fit
            // the text it is stored for.
            if (all_pairs::OwnLength(columns[column]) != texts.SearchedLength(file))
                throw std::logic_error("a column that is not its searched text");
            // The target stays null until the rooms are known. Both lists grow together, so entry
            // k of each means the same text.
            wanted.push_back({m, nullptr});
            taken.push_back(file);
        }
        const std::vector<sa_index*> rooms = texts.ArrayRooms(taken);
        for (std::size_t k = 0; k < wanted.size(); ++k) wanted[k].out = rooms[k];
        sorted.Extract(wanted);
        // Only now are the rooms filled, so completing the arrays must follow Extract.
        texts.CompleteArrays(taken);
    };
}

all_pairs::Settings EngineSettings(const RunSettings& settings, const CRunTexts& texts,
                                   std::uint64_t kept) {
    all_pairs::Settings engine;
    const std::uint64_t held = texts.HeldBytes() + kept;
    // The subtraction is unsigned and would wrap: with 100 bytes allowed and 130 held, the engine
    // gets 0, not a huge budget.
    engine.memoryBudget = settings.memory > held ? settings.memory - held : 0;
    engine.threads = settings.threads;
    return engine;
}

void MemoryTooSmall(const RunSettings& settings, const CRunTexts& texts,
                    const all_pairs::MemoryBudgetError& error, std::uint64_t kept) {
    // Adds back what EngineSettings took off, so kept must be the same in both calls: an engine
    // need of 50 with 30 for texts and 5 kept is reported as 85.
    throw velmor::SystemFailure(
        velmor::FailureChannel::kConsole,
        "CMatrixGenerator: Not enough memory: this run needs at least " +
            std::to_string(error.Needed() + texts.HeldBytes() + kept) + " bytes (" +
            std::to_string(texts.HeldBytes()) + " for its texts), but may use " +
            std::to_string(settings.memory) + " bytes (--memory). Bailing out...\n");
}

bool Measured(const std::vector<std::string>& files, std::size_t i, std::size_t j) {
    // Compares names, not positions, so a file listed twice is not measured against its second
    // entry either.
    return files[i] != files[j];
}

void DeclareStages(velmor::RunProgress& progress, std::uint64_t preparing, double matching) {
    progress.Declare({{kPreparing, kPrepareWeightPerByte * static_cast<double>(preparing)},
                      {kMatching, matching}});
}

std::vector<RunMatrices::MatchedText> MatchedTexts(const std::vector<std::string>& files,
                                                   const CRunTexts& texts) {
    std::vector<RunMatrices::MatchedText> matched(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A skipped entry keeps its defaults with read false, so positions still agree with files.
        if (!texts.Loaded(files[i])) continue;
        matched[i] = {true, texts.Length(files[i]), texts.Checksum(files[i])};
    }
    return matched;
}

std::vector<std::uint32_t> ReplayWholeLoads(const std::vector<std::string>& files,
                                            const CTilePlan& plan, const RunSettings& settings,
                                            CRunTexts& texts, velmor::RunProgress& progress,
                                            const velmor::Console& console, RunMatrices& result) {
    ReplayPairs(files, plan, settings, texts, progress, console.Quiet(),
                [&](std::uint32_t i, std::uint32_t j) {
                    // True marks A and B as checked in their roles, which lets a quiet replay skip
                    // later pairs; equal names return false and mark nothing.
                    if (texts.LoadPair(files[i], files[j])) return true;
                    console.Log() << "Same files..." << std::endl;
                    return false;
                });
    result.texts = MatchedTexts(files, texts);
    return plan.Members(static_cast<std::uint32_t>(files.size()));
}
