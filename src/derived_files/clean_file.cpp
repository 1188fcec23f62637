// The clean file goes through the writer of every derived file: a temporary beside it, renamed
// into place only once every byte is written and on the disk, so no reader, no second run
// cleaning the same input at the same time, and no run after a crash ever sees a partial clean
// file.
#include "derived_files/clean_file.hpp"

#include <sys/stat.h>

#include <filesystem>

#include "atomic_file/atomic_file.hpp"
#include "derived_files/input_kind.hpp"
#include "derived_files/opened_file.hpp"
#include "failures/run_failure.hpp"
#include "sequences/clean_text.hpp"
#include "sequences/fasta_source.hpp"

namespace {

using velmor::FailureChannel;
using velmor::SystemFailure;

// A clean file made before its FASTA file was last changed holds the old sequence. A FASTA file
// that is gone leaves its clean file valid: it can no longer be made again.
bool IsOlderThan(const struct stat& derived, const std::string& source) {
    struct stat sourceStatus {};
    if (stat(source.c_str(), &sourceStatus) != 0) return false;
    const timespec& made = derived.st_mtim;
    const timespec& changed = sourceStatus.st_mtim;
    return made.tv_sec < changed.tv_sec ||
           (made.tv_sec == changed.tv_sec && made.tv_nsec < changed.tv_nsec);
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

// Whether a file (or a link, even one into nothing) stands under name.
bool SomethingAt(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}

[[noreturn]] void Fail(const std::string& what, const std::string& fileName) {
    // Ends the "Cleaning file" line already on the console.
    throw SystemFailure(
        FailureChannel::kStandardError,
        "CFastaCleaner: " + what + "\nFilename: " + velmor::Printable(fileName) + "\n", true);
}

}  // namespace

CleanJudgement JudgeCleanFile(const std::string& fastaFile, const std::string& cleanFile,
                              bool cleanOverride, std::uint64_t longestText) {
    CleanJudgement judgement;
    if (cleanOverride) {
        COpenedFile file(cleanFile);
        ReadWhole(file, longestText, judgement);
        return judgement;
    }
    // No file has a name with a NUL byte in it (one read from a binary argument file); the system
    // would cut such a name short at the NUL and open some other file.
    const bool nameless = fastaFile.find('\0') != std::string::npos;
    {
        // "Already cleaned" means: the clean file opens for writing, and is not stale.
        COpenedFile existing(cleanFile, true);
        struct stat status = existing.Status();
        const bool found =
            existing.Descriptor() >= 0 || (!nameless && stat(cleanFile.c_str(), &status) == 0);
        const bool stale = !nameless && found && IsOlderThan(status, fastaFile);
        if (!nameless && !stale && existing.Descriptor() >= 0) {
            ReadWhole(existing, longestText, judgement);
            return judgement;
        }
        // A device would be cleaned for ever and a pipe would block the open; a folder opens and
        // fails at reading.
        CFastaSource in;
        if (nameless || KindOfInput(fastaFile) == InputKind::other || !in.Open(fastaFile)) {
            judgement.step = CleanJudgement::Step::fastaUnopenable;
            return judgement;
        }
        if (!stale && SomethingAt(cleanFile)) {
            // Either a clean file we may not overwrite, or one that a concurrent run has just put
            // in place; the latter is as good as ours.
            COpenedFile again(cleanFile, true);
            if (again.Descriptor() < 0) {
                judgement.step = CleanJudgement::Step::cleanUnopenable;
            } else {
                ReadWhole(again, longestText, judgement);
            }
            return judgement;
        }
        judgement.step = CleanJudgement::Step::clean;
        if (!velmor::CleanInto(in, longestText, judgement.text, judgement.tooLong)) {
            judgement.problem = in.Problem();
            judgement.text.clear();
        }
    }
    return judgement;
}

void CommitCleanFile(const CleanJudgement& judgement, const unsigned char* text, std::size_t length,
                     const std::string& fastaFile, const std::string& cleanFile,
                     const velmor::Console& console, std::uint64_t longestText) {
    switch (judgement.step) {
        case CleanJudgement::Step::kept:
            return;
        case CleanJudgement::Step::fastaUnopenable:
            // "fasta file" and "Filename" run together, as the cleaner has always printed them.
            throw SystemFailure(FailureChannel::kStandardError,
                                "CFastaCleaner: Error opening fasta fileFilename: " +
                                    velmor::Printable(fastaFile) + "\n");
        case CleanJudgement::Step::cleanUnopenable:
            break;
        case CleanJudgement::Step::clean: {
            velmor::AtomicFile out(cleanFile);
            if (!out.Open()) break;
            std::ostream& log = console.Log();
            log << "CFastaCleaner: Cleaning file " << velmor::Printable(fastaFile) << "..."
                << std::flush;
            if (judgement.problem != nullptr) Fail(judgement.problem, fastaFile);
            if (judgement.tooLong) {
                Fail("Clean text too long; texts must be smaller than " +
                         std::to_string(longestText + 1) + " bytes",
                     fastaFile);
            }
            if (!out.Write(text, length) || !out.Commit())
                Fail("Error writing clean file", cleanFile + "...");
            log << "Done." << std::endl;
            return;
        }
    }
    throw SystemFailure(FailureChannel::kStandardError,
                        "CFastaCleaner: Error opening clean file\nFilename: " +
                            velmor::Printable(cleanFile) + "...\n");
}

void ThrowIfUnread(const CleanJudgement& judgement, const std::string& cleanFile) {
    std::string message;
    switch (judgement.read) {
        case CleanJudgement::Read::whole:
            return;
        case CleanJudgement::Read::notRegular:
            message = "Problem opening clean file " + velmor::Printable(cleanFile);
            break;
        case CleanJudgement::Read::tooLarge:
            message = "Clean file " + velmor::Printable(cleanFile) + " is too large (" +
                      std::to_string(judgement.fileSize) +
                      " bytes); texts must be smaller than 2147483647 bytes.";
            break;
        case CleanJudgement::Read::failed:
            message = "Problem reading clean file " + velmor::Printable(cleanFile);
            break;
    }
    throw SystemFailure(FailureChannel::kConsole, "CPWDistanceCalculator: " + message + "\n");
}

CFastaCleaner::CFastaCleaner(const velmor::Console& console, std::uint64_t longestText)
    : m_console(console), m_longestText(longestText) {}

void CFastaCleaner::operator()(const std::string& fastaFile, const std::string& cleanFile) {
    const CleanJudgement judgement = JudgeCleanFile(fastaFile, cleanFile, false, m_longestText);
    CommitCleanFile(judgement, judgement.text.data(), judgement.text.size(), fastaFile, cleanFile,
                    m_console, m_longestText);
}

void CFastaCleaner::operator()(const std::string& fastaFile) {
    (*this)(fastaFile, fastaFile + ".cln");
}
