// The clean file goes through the writer of every derived file: a temporary beside it, renamed
// into place only once every byte is written and on the disk, so no reader, no second run
// cleaning the same input at the same time, and no run after a crash ever sees a partial clean
// file.
#include "derived_files/clean_file.hpp"

#include <unistd.h>

#include <algorithm>

#include "atomic_file/atomic_file.hpp"
#include "derived_files/index_folder.hpp"
#include "derived_files/opened_file.hpp"
#include "derived_files/trusted_file.hpp"
#include "failures/run_failure.hpp"
#include "sequences/clean_text.hpp"
#include "sequences/fasta_source.hpp"

namespace {

using velmor::FailureChannel;
using velmor::SystemFailure;

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Reads the whole open file into judgement.text, as the loader reads a clean file.
void ReadWhole(COpenedFile& file, std::uint64_t longestText, CleanJudgement& judgement) {
    if (!file.IsRegularFile()) {
        judgement.read = CleanJudgement::Read::notRegular;
        return;
    }
    judgement.fileSize = file.Size();
    if (file.Size() > longestText) {
        judgement.read = CleanJudgement::Read::tooLarge;
        return;
    }
    judgement.text.resize(file.Size());
    if (!file.ReadAll(judgement.text.data())) {
        judgement.read = CleanJudgement::Read::failed;
        judgement.text.clear();
    }
}

enum class Belonging { no, byRecord, byAge };

// Whether a clean file of status still belongs to the FASTA file as judgement saw it: by its
// origin record, or for a clean file without one (made before there were records), by the age of
// the files. A clean file whose FASTA file is gone is still used: it can no longer be made again.
Belonging StillBelongs(const CleanFileNames& names, const struct stat& status,
                       const CleanJudgement& judgement, const std::string& realPath) {
    std::optional<FastaOrigin> origin = ReadOrigin(names.origin, InputOwnerOf(judgement));
    // A record speaks for the clean file it was written with only: one made again by other
    // means (by hand) is judged as a clean file without a record.
    if (origin && !origin->clean.SameContentAs(velmor::StampOf(status))) origin.reset();
    if (origin) {
        const FastaOrigin now = OriginOf(judgement.fasta, realPath);
        if (origin->realPath != now.realPath) return Belonging::no;
        return !judgement.fastaFound || origin->fasta.SameContentAs(now.fasta) ? Belonging::byRecord
                                                                               : Belonging::no;
    }
    // In an index folder every clean file has its record: without one, its name may be another
    // input's that hashes alike.
    if (names.recordPath) return Belonging::no;
    return !judgement.fastaFound || !Before(status.st_mtim, judgement.fasta.st_mtim)
               ? Belonging::byAge
               : Belonging::no;
}

// A clean file that is no longer trusted is replaced, not used; its reason is told when it
// cannot be.
bool ToldWhenNotReplaced(const std::string& distrust) {
    return !distrust.empty() && distrust != "not a regular file";
}

[[noreturn]] void Fail(const std::string& what, const std::string& fileName) {
    // Ends the "Cleaning file" line already on the console.
    throw SystemFailure(
        FailureChannel::kStandardError,
        "CFastaCleaner: " + what + "\nFilename: " + velmor::Printable(fileName) + "\n", true);
}

// Cleans the opened FASTA file into judgement.text: the step that writes the clean file.
void CleanOpened(CFastaSource& in, const CleanLimits& limits, const std::string& realPath,
                 CleanJudgement& judgement) {
    judgement.step = CleanJudgement::Step::clean;
    // Recorded as the very descriptor that is read shows the file.
    judgement.fasta = in.Status();
    judgement.fastaFound = true;
    judgement.origin = OriginOf(in.Status(), realPath);
    velmor::CleanTextStop stop = velmor::CleanTextStop::none;
    if (!velmor::CleanInto(in, {limits.longestText, limits.memoryText}, judgement.text, stop)) {
        judgement.problem = in.Problem();
        judgement.tooLong = stop == velmor::CleanTextStop::longestText;
        judgement.overBudget = stop == velmor::CleanTextStop::inflatedText;
        judgement.text.clear();
    }
}

// The failures of cleaning the FASTA file, as the cleaner reports them.
void ThrowIfNotCleaned(const CleanJudgement& judgement, const std::string& fasta,
                       const CleanLimits& limits) {
    if (judgement.problem != nullptr) Fail(judgement.problem, fasta);
    if (judgement.tooLong) {
        Fail("Clean text too long; texts must be smaller than " +
                 std::to_string(limits.longestText + 1) + " bytes",
             fasta);
    }
    if (judgement.overBudget) {
        Fail("Clean text of gzip data too long for the memory budget of " +
                 std::to_string(limits.memoryBudget) + " bytes (--memory); texts may hold " +
                 std::to_string(limits.memoryText) + " bytes each",
             fasta);
    }
}

}  // namespace

uid_t InputOwnerOf(const CleanJudgement& judgement) {
    return judgement.fastaFound ? judgement.fasta.st_uid : geteuid();
}

mode_t DerivedModeOf(const CleanJudgement& judgement) {
    return DerivedMode(judgement.fastaFound ? judgement.fasta.st_mode : 0644);
}

CleanJudgement JudgeCleanFile(const CleanFileNames& names, bool cleanOverride,
                              const CleanLimits& limits) {
    CleanJudgement judgement;
    if (cleanOverride) {
        // The clean file is the input here: it is read as it is, wherever it leads.
        COpenedFile file(names.clean);
        judgement.fastaFound = file.Descriptor() >= 0;
        judgement.fasta = file.Status();
        ReadWhole(file, limits.longestText, judgement);
        return judgement;
    }
    // No file has a name with a NUL byte in it (one read from a binary argument file); the system
    // would cut such a name short at the NUL and open some other file.
    const bool nameless = names.fasta.find('\0') != std::string::npos;
    judgement.fastaFound = !nameless && stat(names.fasta.c_str(), &judgement.fasta) == 0;
    const std::string realPath = names.recordPath ? velmor::RealPathOf(names.fasta) : "-";
    if (names.inMemory) {
        CFastaSource in;
        if (nameless || !in.Open(names.fasta)) {
            judgement.step = CleanJudgement::Step::fastaUnopenable;
            return judgement;
        }
        CleanOpened(in, limits, realPath, judgement);
        return judgement;
    }
    {
        // "Already cleaned" means: a trusted clean file that opens for writing, and belongs to
        // the FASTA file as it is.
        const int fd = nameless ? -1 : OpenDerived(names.clean, true);
        COpenedFile existing(fd);
        struct stat status = existing.Status();
        const bool present =
            existing.Descriptor() >= 0 || (!nameless && lstat(names.clean.c_str(), &status) == 0);
        judgement.distrust = present ? DistrustOf(status, InputOwnerOf(judgement)) : "";
        const Belonging belonging =
            present ? StillBelongs(names, status, judgement, realPath) : Belonging::no;
        const bool belongs = belonging != Belonging::no;
        if (existing.Descriptor() >= 0 && judgement.distrust.empty() && belongs) {
            ReadWhole(existing, limits.longestText, judgement);
            // A clean file kept by its age gets its record now, for the runs after this one.
            judgement.recordMissing = belonging == Belonging::byAge && judgement.fastaFound &&
                                      judgement.read == CleanJudgement::Read::whole;
            judgement.origin = OriginOf(judgement.fasta, realPath);
            judgement.origin.clean = velmor::StampOf(status);
            return judgement;
        }
        // A device would be cleaned for ever and a pipe would block the open; a folder opens and
        // fails at reading.
        CFastaSource in;
        if (nameless || !in.Open(names.fasta)) {
            judgement.step = CleanJudgement::Step::fastaUnopenable;
            return judgement;
        }
        // An existing clean file of the FASTA file as it is that may not be written is refused,
        // as it has always been; a stale or untrusted one is replaced.
        if (present && judgement.distrust.empty() && belongs) {
            judgement.step = CleanJudgement::Step::cleanUnopenable;
            return judgement;
        }
        CleanOpened(in, limits, realPath, judgement);
    }
    return judgement;
}

StagedClean StageCleanFile(const CleanJudgement& judgement, const CleanFileNames& names) {
    StagedClean staged;
    if (judgement.step != CleanJudgement::Step::clean || names.inMemory) return staged;
    const mode_t mode = DerivedModeOf(judgement);
    staged.clean = std::make_unique<velmor::AtomicFile>(names.clean);
    staged.opened = staged.clean->Open(mode);
    const bool cleaned =
        judgement.problem == nullptr && !judgement.tooLong && !judgement.overBudget;
    if (!staged.opened || !cleaned) return staged;
    staged.written =
        staged.clean->Write(judgement.text.data(), judgement.text.size()) && staged.clean->Sync();
    if (!staged.written) return staged;
    FastaOrigin origin = judgement.origin;
    // The rename keeps what the record holds of the file: device, inode, size and times.
    origin.clean = staged.clean->Synced();
    staged.origin = StageOrigin(names.origin, origin, mode);
    return staged;
}

void CommitCleanFile(const CleanJudgement& judgement, StagedClean& staged,
                     const CleanFileNames& names, const velmor::Console& console,
                     const CleanLimits& limits) {
    std::string hint;
    switch (judgement.step) {
        case CleanJudgement::Step::kept:
            // Nothing to say if the record cannot be written (a read-only folder): the clean file
            // is still judged by its age then.
            if (judgement.recordMissing)
                WriteOrigin(names.origin, judgement.origin, DerivedModeOf(judgement));
            return;
        case CleanJudgement::Step::fastaUnopenable:
            // "fasta file" and "Filename" run together, as the cleaner has always printed them.
            throw SystemFailure(FailureChannel::kStandardError,
                                "CFastaCleaner: Error opening fasta fileFilename: " +
                                    velmor::Printable(names.fasta) + "\n");
        case CleanJudgement::Step::cleanUnopenable:
            break;
        case CleanJudgement::Step::clean: {
            // In memory: the cleaner's failures without its file and its progress text.
            if (names.inMemory) return ThrowIfNotCleaned(judgement, names.fasta, limits);
            if (!staged.opened) {
                if (ToldWhenNotReplaced(judgement.distrust)) {
                    hint = "Velmor: the clean file there is " + judgement.distrust +
                           ", so it is not used, and it cannot be replaced: keep the derived "
                           "files elsewhere with --index-dir=FOLDER.\n";
                }
                break;
            }
            std::ostream& log = console.Log();
            log << "CFastaCleaner: Cleaning file " << velmor::Printable(names.fasta) << "..."
                << std::flush;
            ThrowIfNotCleaned(judgement, names.fasta, limits);
            if (!staged.written || !staged.clean->Commit())
                Fail("Error writing clean file", names.shown + "...");
            if (!staged.origin || !staged.origin->Commit())
                Fail("Error writing clean file", names.shown + ".from...");
            log << "Done." << std::endl;
            return;
        }
    }
    throw SystemFailure(FailureChannel::kStandardError,
                        "CFastaCleaner: Error opening clean file\nFilename: " +
                            velmor::Printable(names.shown) + "...\n" + hint);
}

void ThrowIfUnread(const CleanJudgement& judgement, const std::string& shownClean) {
    std::string message;
    switch (judgement.read) {
        case CleanJudgement::Read::whole:
            return;
        case CleanJudgement::Read::notRegular:
            message = "Problem opening clean file " + velmor::Printable(shownClean);
            break;
        case CleanJudgement::Read::tooLarge:
            message = "Clean file " + velmor::Printable(shownClean) + " is too large (" +
                      std::to_string(judgement.fileSize) +
                      " bytes); texts must be smaller than 2147483647 bytes.";
            break;
        case CleanJudgement::Read::failed:
            message = "Problem reading clean file " + velmor::Printable(shownClean);
            break;
    }
    throw SystemFailure(FailureChannel::kConsole, "CPWDistanceCalculator: " + message + "\n");
}

CleanFileNames NamesBeside(const std::string& fastaFile) {
    CleanFileNames names;
    names.fasta = fastaFile;
    names.clean = fastaFile + ".cln";
    names.origin = names.clean + ".from";
    names.shown = names.clean;
    return names;
}

CFastaCleaner::CFastaCleaner(const velmor::Console& console, std::uint64_t longestText)
    : m_console(console) {
    m_limits.longestText = longestText;
}

void CFastaCleaner::operator()(const std::string& fastaFile) {
    const CleanFileNames names = NamesBeside(fastaFile);
    const CleanJudgement judgement = JudgeCleanFile(names, false, m_limits);
    StagedClean staged = StageCleanFile(judgement, names);
    CommitCleanFile(judgement, staged, names, m_console, m_limits);
}
