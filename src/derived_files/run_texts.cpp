/*
 * Keeps the prepared text of each input under its name and hands out its parts to the comparison.
 * LoadPair and LoadText go through Judged, which takes a text prepared ahead or prepares it on the
 * spot, and LoadPair then has EnsureArray store B's suffix array. Arrays whose sort is deferred
 * queue in m_waiting: either the caller fills the rooms from ArrayRooms and calls CompleteArrays,
 * or FinishArrays sorts them here. CompleteArrays leaves its last renames to the thread m_storing,
 * whose failure surfaces at the next JoinStoring.
 */
#include "derived_files/run_texts.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "derived_files/make_sa.hpp"
#include "derived_files/open_limit.hpp"
#include "failures/run_failure.hpp"
#include "parallel/parallel_for.hpp"
#include "suffix_array/sort_suffixes.hpp"

namespace {

using velmor::FailureChannel;

// A suffix array file staged: its temporary and its folder.
constexpr std::uint64_t kDescriptorsPerStagedFile = 2;

// Longest clean text whose both strands, with the "#" between them, fit a suffix array.
constexpr std::uint64_t kLongestBothStrands = (longest_text - 1) / 2;

// With --dna-only a sequence without any of the letters compared has no distance to anything.
[[noreturn]] void BailOutWithoutDnaLetters(const std::string& sequenceFile) {
    throw velmor::UsageFailure(FailureChannel::kConsole,
                               "CPWDistanceCalculator: " + velmor::Printable(sequenceFile) +
                                   " holds no A, C, G, T or U to compare with --dna-only. "
                                   "Bailing out...\n");
}

}  // namespace

CRunTexts::CRunTexts(Options options, CDerivedNames names, velmor::Console console)
    : m_options(options), m_names(std::move(names)), m_console(console) {}

CRunTexts::~CRunTexts() {
    // Destroying a thread that is still joinable ends the program. The join is done directly, not
    // through JoinStoring, which could throw out of the destructor.
    if (m_storing.joinable()) m_storing.join();
}

TextSource CRunTexts::SourceOf(const std::string& sequence, bool searched) const {
    TextSource source;
    source.clean.fasta = sequence;
    source.clean.clean = m_names.CleanFile(sequence);
    source.clean.origin = m_names.OriginFile(sequence);
    source.clean.shown = m_names.Shown(source.clean.clean);
    source.clean.recordPath = m_names.InIndexFolder();
    source.clean.inMemory = m_options.inMemory;
    source.arrayName = m_names.SearchedTextName(sequence, m_options.form);
    source.arrayShown = m_names.Shown(source.arrayName);
    source.searched = searched;
    return source;
}

// A memory budget of 0 leaves the limits at their defaults. Otherwise a budget of 1200 MB allows a
// clean text of 200 MB, or 100 MB when both strands are searched, as the searched text is then
// about twice as long.
PrepareOptions CRunTexts::PrepareOptionsOf() const {
    PrepareOptions options;
    options.cleanOverride = m_options.cleanOverride;
    options.form = m_options.form;
    options.threads = m_options.threads;
    options.keepEntries = m_options.keepArrays;
    options.deferSorts = m_options.deferSorts;
    if (m_options.memoryBudget != 0) {
        // A clean text is held with its searched form and, while it is sorted, its suffix array
        // and the sorter's working memory: about this many bytes per byte.
        const std::uint64_t perByte = kWorkingBytesPerByte * (m_options.form.bothStrands ? 2 : 1);
        options.limits.memoryText = m_options.memoryBudget / perByte;
        options.limits.memoryBudget = m_options.memoryBudget;
    }
    return options;
}

void CRunTexts::PrepareAhead(const std::vector<std::string>& files,
                             const std::function<bool(std::uint32_t, std::uint32_t)>& wanted,
                             std::uint64_t bytes, velmor::WorkCounter* progress) {
    // In the order LoadPair meets them: A, then B, of each pair of different names; a file is
    // searched when it is B of some pair.
    // The names are looked up once per list position, not once per pair.
    std::vector<std::string> order;
    // The sets work on names and the vectors below on list positions: a name listed twice has two
    // positions but is put into the order once.
    std::set<std::string> met;
    std::set<std::string> searched;
    const auto count = static_cast<std::uint32_t>(files.size());
    std::vector<std::uint8_t> metAt(count, 0), searchedAt(count, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        for (std::uint32_t j = 0; j < count; ++j) {
            // A pair whose A is already met and whose B is already marked as searched can add
            // nothing, so it is dropped before wanted is asked. Pairs of equal names are left out
            // because LoadPair returns before loading them.
            if ((metAt[i] && searchedAt[j]) || !wanted(i, j) || files[i] == files[j]) continue;
            // With files x and y and both pairs wanted, (x, y) meets x and y and marks y as
            // searched, then (y, x) marks x too; the order stays x, y.
            for (const std::uint32_t p : {i, j}) {
                if (metAt[p]) continue;
                metAt[p] = 1;
                if (met.insert(files[p]).second) order.push_back(files[p]);
            }
            if (!searchedAt[j]) searched.insert(files[j]);
            searchedAt[j] = 1;
        }
    }
    std::vector<TextSource> sources;
    // The sources are built after the loops because a file first met as A may turn out to be B of
    // a later pair.
    for (const std::string& file : order)
        sources.push_back(SourceOf(file, searched.count(file) > 0));
    m_ahead =
        std::make_unique<CTextsAhead>(std::move(sources), PrepareOptionsOf(), bytes, progress);
}

// For texts wanted without suffix arrays: no file is marked as searched, so the arrays stay at
// Step::none. If one becomes B after all, EnsureArray judges its array then.
void CRunTexts::PrepareTextsAhead(const std::vector<std::string>& files, std::uint64_t bytes) {
    std::vector<TextSource> sources;
    std::set<std::string> met;
    for (const std::string& file : files)
        if (met.insert(file).second) sources.push_back(SourceOf(file, false));
    m_ahead = std::make_unique<CTextsAhead>(std::move(sources), PrepareOptionsOf(), bytes, nullptr);
}

// Returns the entry of sequence, made on the first call and reused afterwards, so a clean file is
// committed once per name. LoadPair holds the reference for A while this adds B, and other methods
// keep pointers to entries, so m_texts must be a container that leaves its elements in place when
// it grows.
CRunTexts::Kept& CRunTexts::Judged(const std::string& sequence) {
    const auto found = m_texts.find(sequence);
    if (found != m_texts.end()) return found->second;
    std::unique_ptr<PreparedText> prepared = m_ahead ? m_ahead->Take(sequence) : nullptr;
    const TextSource source = SourceOf(sequence, true);
    const PrepareOptions options = PrepareOptionsOf();
    // Prepared here as a searched text, so its array is judged in the same step and EnsureArray
    // need not do it later.
    if (!prepared) prepared = std::make_unique<PreparedText>(PrepareText(source, options));
    if (!m_options.cleanOverride)
        CommitCleanFile(prepared->clean, prepared->cleanFile, source.clean, m_console,
                        options.limits);
    Kept& kept = m_texts[sequence];
    kept.source = source;
    kept.prepared = std::move(*prepared);
    kept.prepared.cleanFile = StagedClean();
    // Counts the searched text only; the bytes of a kept array are added by EnsureArray when its
    // sort is deferred, otherwise by StoreArray.
    m_heldBytes += kept.prepared.text.size();
    return kept;
}

// Sees to the array of a B text once, however many pairs it is B of. An array that is ready is
// stored at once; a deferred one gets its place in m_waiting, and its file is written by
// CompleteArrays or FinishArrays.
void CRunTexts::EnsureArray(Kept& kept) {
    if (kept.arrayEnsured) return;
    kept.arrayEnsured = true;
    ArrayJudgement& array = kept.prepared.array;
    const auto m = static_cast<std::uint32_t>(kept.prepared.text.size());
    const suffix_array_target target{kept.source.arrayName, kept.source.arrayShown,
                                     kept.prepared.DerivedMode()};
    if (array.step == ArrayJudgement::Step::none) {
        // Prepared as a text only ever A: judged now that it is B.
        array = kept.source.clean.inMemory
                    ? SortedArray(kept.prepared.text, m_options.threads, m_options.deferSorts)
                    : JudgeArrayFile(kept.prepared.text, target, InputOwnerOf(kept.prepared.clean),
                                     m_options.threads, m_options.keepArrays, m_options.deferSorts);
    }
    if (array.deferred) {
        // Kept entries get their room now, so that pointers to them hold once they are filled.
        if (m_options.keepArrays) {
            array.entries.resize(m);
            m_heldBytes += array.entries.size() * sizeof(sa_index);
        }
        // The name queued is the key of the entry in m_texts, by which the waiting arrays are
        // found again.
        m_waiting.push_back(kept.source.clean.fasta);
        return;
    }
    StoreArray(kept, false);
}

// Brings an array to its final state: a built one on disk is renamed into place with its messages,
// one in memory only has its sort failure reported, and a valid file needs nothing. Pass counted
// as true when EnsureArray has already added the entries to m_heldBytes, or they would be counted
// twice.
void CRunTexts::StoreArray(Kept& kept, bool counted) {
    ArrayJudgement& array = kept.prepared.array;
    const auto m = static_cast<std::uint32_t>(kept.prepared.text.size());
    const suffix_array_target target{kept.source.arrayName, kept.source.arrayShown,
                                     kept.prepared.DerivedMode()};
    if (array.step == ArrayJudgement::Step::build && kept.source.clean.inMemory) {
        if (!array.sortFailure.empty())
            throw velmor::SuffixArrayFailure(array.sortFailure + "\n", false);
    } else if (array.step == ArrayJudgement::Step::build) {
        store_sorted_sa(m, array.staged, target, array.sortFailure, m_console);
        array.staged = staged_suffix_array_file();
    }
    if (!m_options.keepArrays) {
        std::vector<sa_index>().swap(array.entries);
    } else if (!counted) {
        m_heldBytes += array.entries.size() * sizeof(sa_index);
    }
}

// Gives one room per sequence, in the order given, each as long as the searched text, for the
// caller to fill before CompleteArrays. Each sequence must be loaded, since at() throws for an
// unknown name; with keepArrays the rooms are the entries that EnsureArray sized for a deferred
// sort.
std::vector<sa_index*> CRunTexts::ArrayRooms(const std::vector<std::string>& sequences) {
    std::vector<sa_index*> rooms;
    if (m_options.keepArrays) {
        for (const std::string& sequence : sequences)
            rooms.push_back(m_texts.at(sequence).prepared.array.entries.data());
        return rooms;
    }
    // One block, not one per text: texts of some 100 kbp give arrays below the allocator's own
    // mappings, which its pools would keep once freed.
    std::uint64_t total = 0;
    for (const std::string& sequence : sequences)
        total += m_texts.at(sequence).prepared.text.size();
    // The entries start uninitialised, so each room must be filled whole before it is staged. The
    // pointers hold until the block is replaced by another call or released by CompleteArrays or
    // FinishArrays.
    m_roomBlock.reset(new sa_index[total]);
    m_rooms.clear();
    std::uint64_t at = 0;
    for (const std::string& sequence : sequences) {
        // Texts of 11 and 7 bytes get rooms at offsets 0 and 11 of a block of 18 entries.
        rooms.push_back(m_roomBlock.get() + at);
        m_rooms[sequence] = rooms.back();
        at += m_texts.at(sequence).prepared.text.size();
    }
    return rooms;
}

// Stores the arrays whose rooms the caller has filled. They are handled in the order of m_waiting,
// whatever the order of sequences, and names not given stay queued for a later call.
void CRunTexts::CompleteArrays(const std::vector<std::string>& sequences) {
    // A rename thread of an earlier call may still be at work, and its failure should be thrown
    // before new files are staged.
    JoinStoring();
    const std::set<std::string> given(sequences.begin(), sequences.end());
    std::vector<Kept*> filled;
    std::vector<std::string> still;
    for (const std::string& sequence : m_waiting) {
        if (given.count(sequence) > 0) {
            filled.push_back(&m_texts.at(sequence));
            filled.back()->prepared.array.deferred = false;
        } else {
            still.push_back(sequence);
        }
    }
    m_waiting = std::move(still);
    // A staged file holds two descriptors until it is renamed: a batch is staged while the one
    // before it is renamed, two batches within the limit of open files.
    const std::size_t batch = std::max<std::size_t>(
        1, static_cast<std::size_t>(velmor::SpareDescriptors() / (2 * kDescriptorsPerStagedFile)));
    // A soft limit of 1024 leaves 896 spare descriptors and so batches of 224: 500 arrays go as
    // 224, 224 and 52. With none to spare the batch is still 1, so the loop advances.
    for (std::size_t from = 0; from < filled.size(); from += batch) {
        const std::vector<Kept*> part(filled.begin() + from,
                                      filled.begin() + std::min(filled.size(), from + batch));
        StageFilled(part);
        // The thread of the previous batch must be joined before m_storing is assigned, since
        // assigning to a joinable thread ends the program. Staging comes first so that it overlaps
        // with those renames.
        JoinStoring();
        // The renames wait on the file system, which serves one at a time in a folder: they go
        // on behind the caller's back, in the loop's order.
        m_storing = std::thread([this, part] {
            // An exception that left the thread's function would end the program, so it is kept
            // for JoinStoring to throw on the caller's thread. The lambda holds its own copy of
            // part, which outlives this turn of the loop.
            try {
                for (Kept* kept : part) StoreArray(*kept, m_options.keepArrays);
            } catch (...) {
                m_storeFailure = std::current_exception();
            }
        });
    }
    // On the disk now: their memory goes before the caller's next allocations.
    m_roomBlock.reset();
    m_rooms.clear();
}

// Writes the files of the filled arrays in parallel without renaming them. Each turn changes only
// its own entry and merely looks things up in m_rooms, so no lock is needed.
void CRunTexts::StageFilled(const std::vector<Kept*>& filled) {
    velmor::parallel_for(filled.size(), std::max(1u, m_options.threads), [&](std::size_t k) {
        Kept& kept = *filled[k];
        ArrayJudgement& array = kept.prepared.array;
        // An array held only in memory has no file, and a failed sort has nothing to write;
        // StoreArray throws its message later.
        if (kept.source.clean.inMemory || !array.sortFailure.empty()) return;
        const suffix_array_target target{kept.source.arrayName, kept.source.arrayShown,
                                         kept.prepared.DerivedMode()};
        // Kept arrays were filled in place, the others in the shared block, which must therefore
        // stay allocated until staging is over.
        const sa_index* entries =
            m_options.keepArrays ? array.entries.data() : m_rooms.at(kept.source.clean.fasta);
        array.staged = StageSortedArray(static_cast<std::uint32_t>(kept.prepared.text.size()),
                                        target, entries);
    });
}

void CRunTexts::JoinStoring() {
    if (m_storing.joinable()) m_storing.join();
    // The exchange empties m_storeFailure before throwing, so one failure is thrown once and a
    // later join does not repeat it.
    if (m_storeFailure) std::rethrow_exception(std::exchange(m_storeFailure, nullptr));
}

// Sorts and stores here whatever still waits, for arrays no caller has filled.
void CRunTexts::FinishArrays() {
    JoinStoring();
    // One at a time, each on every thread, so that only one array waits in memory to be stored.
    for (const std::string& sequence : std::vector<std::string>(std::move(m_waiting))) {
        Kept& kept = m_texts.at(sequence);
        kept.prepared.array.deferred = false;
        // A failed sort is only noted here: StageFilled then skips the entry and StoreArray throws
        // the message.
        kept.prepared.array.sortFailure =
            sort_suffixes(kept.prepared.text, ArrayRooms({sequence})[0], m_options.threads);
        StageFilled({&kept});
        // The staged file now has the entries. Releasing the block here also keeps the next
        // ArrayRooms from allocating its block while this one is still held.
        m_roomBlock.reset();
        m_rooms.clear();
        StoreArray(kept, m_options.keepArrays);
    }
    // A vector that was moved from is in an unspecified state, so it is emptied explicitly.
    m_waiting.clear();
}

// Returns false for a pair of equal names, with nothing loaded, and true once both texts are ready
// and B's array is stored or queued. Input that cannot be compared ends in an exception.
bool CRunTexts::LoadPair(const std::string& seqA, const std::string& seqB) {
    std::ostream& log = m_console.Log();
    log << "Reading files: " << velmor::Printable(seqA) << " (seq A) and "
        << velmor::Printable(seqB) << " (seq B)." << std::endl;
    if (seqA == seqB) return false;
    log << (m_options.cleanOverride ? "clean overidden." : "cleaning fasta.") << std::flush;
    Kept& a = Judged(seqA);
    Kept& b = Judged(seqB);
    // Checked only after both files are judged, so the clean file messages of A and B come before
    // a failure of either.
    ThrowIfUnread(a.prepared.clean, a.source.clean.shown);
    ThrowIfUnread(b.prepared.clean, b.source.clean.shown);
    // The checks of the pair in the form compared, in this order.
    const CompareForm form = m_options.form;
    if (form.dnaOnly && a.prepared.letters == 0) BailOutWithoutDnaLetters(seqA);
    if (form.dnaOnly && b.prepared.letters == 0) BailOutWithoutDnaLetters(seqB);
    // Only B needs a suffix array, so only its searched length is limited. Both strands of n bytes
    // take 2n + 1: were longest_text 11, then 5 bytes would just fit and the message would ask for
    // fewer than 6. The leading :: reaches the free function, which the member of that name hides.
    if (::SearchedLength(b.prepared.length, form) > longest_text) {
        throw velmor::SystemFailure(
            FailureChannel::kConsole,
            "CPWDistanceCalculator: Clean file " + velmor::Printable(b.source.clean.shown) +
                " is too large to search both strands of (" + std::to_string(b.prepared.length) +
                " bytes); such texts must be smaller than " +
                std::to_string(kLongestBothStrands + 1) + " bytes.\n");
    }
    EnsureArray(b);
    log << "Done reading. " << std::endl;
    return true;
}

// Loads one text outside a pair: its array is not stored or queued, and the checks on letters and
// strand length are left to LoadPair.
void CRunTexts::LoadText(const std::string& sequence) {
    Kept& kept = Judged(sequence);
    ThrowIfUnread(kept.prepared.clean, kept.source.clean.shown);
}

// Looks up without loading, so the accessors below answer null or 0 for a name that was not loaded
// before.
const CRunTexts::Kept* CRunTexts::Find(const std::string& sequence) const {
    const auto found = m_texts.find(sequence);
    return found == m_texts.end() ? nullptr : &found->second;
}

const unsigned char* CRunTexts::Text(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    return kept == nullptr ? nullptr : kept->prepared.text.data();
}

// Length of the clean text, that is of one strand; SearchedLength counts the whole text in the
// form compared, 11 against 5 for a 5-byte text with both strands.
std::uint32_t CRunTexts::Length(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    return kept == nullptr ? 0 : kept->prepared.length;
}

std::uint32_t CRunTexts::SearchedLength(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    return kept == nullptr ? 0 : static_cast<std::uint32_t>(kept->prepared.text.size());
}

const unsigned char* CRunTexts::ReverseStrand(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    if (kept == nullptr || !m_options.form.bothStrands) return nullptr;
    // The forward strand is followed by one "#" and then the reverse strand: with 5 bytes the "#"
    // is at index 5 and the reverse strand starts at 6.
    return kept->prepared.text.data() + kept->prepared.length + 1;
}

std::uint64_t CRunTexts::Measured(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    return kept == nullptr ? 0 : kept->prepared.letters;
}

// The entries remain here only with keepArrays; without it StoreArray frees them. A deferred array
// has its room but no valid entries until it has been filled.
const sa_index* CRunTexts::SuffixArray(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    return kept == nullptr ? nullptr : kept->prepared.array.entries.data();
}

// Taken over the clean text before its form was changed, so it does not depend on the form
// compared.
std::uint64_t CRunTexts::Checksum(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    return kept == nullptr ? 0 : kept->prepared.checksum;
}
