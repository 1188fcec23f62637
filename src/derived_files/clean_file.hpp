// The clean file of a FASTA file (its name plus ".cln", or its place in the index folder):
// upper-case letters only, with "#" opening every record and one final "#". Everything downstream
// (suffix arrays, matching) reads clean texts only, so each FASTA file is cleaned once and the
// clean file is reused, unchanged, by every later run while its FASTA file is the one it was made
// from (origin_record.hpp) and it may be trusted (trusted_file.hpp).
//
// The work comes in two steps, so that the slow one can run ahead on other threads while the pair
// loop keeps its order: JudgeCleanFile looks at the files and reads or cleans the text in memory,
// printing and writing nothing; CommitCleanFile, in the loop's order, prints the cleaner's messages
// and writes the clean file when the judgement says so, or throws the failure it found.
#ifndef VELMOR_DERIVED_FILES_CLEAN_FILE_HPP
#define VELMOR_DERIVED_FILES_CLEAN_FILE_HPP

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atomic_file/atomic_file.hpp"
#include "console/console.hpp"
#include "derived_files/origin_record.hpp"
#include "suffix_array/sa_index.hpp"

// The files of one input, as the derived names give them.
struct CleanFileNames {
    std::string fasta;        // as listed
    std::string clean;        // the clean file, as it is opened
    std::string origin;       // the record of what the clean file was made from
    std::string shown;        // the clean file as messages show it
    bool recordPath = false;  // the record holds the FASTA file's real path (index folder)
    // No derived file is looked at or written: the FASTA file is cleaned in memory every run
    // (velmor dist without --index-dir, which leaves nothing beside its inputs).
    bool inMemory = false;
};

// How long a clean text may be: the longest a suffix array takes, and for gzip input (which
// inflates without bound) the longest the memory budget holds.
struct CleanLimits {
    std::uint64_t longestText = longest_text;
    std::uint64_t memoryText = ~std::uint64_t{0};  // clean bytes of gzip data the budget allows
    std::uint64_t memoryBudget = 0;                // the budget, for its message (0: none)
};

// What the cleaner finds for one FASTA file, and the clean text it comes to.
struct CleanJudgement {
    enum class Step {
        kept,             // a trusted clean file of the FASTA file as it is now
        clean,            // the clean file is to be written from text
        fastaUnopenable,  // the FASTA file cannot be opened (or is no regular file or folder)
        cleanUnopenable,  // a clean file stands there that may not be overwritten
    };
    // How reading the text came out: the kept clean file read, or the FASTA file cleaned.
    enum class Read { whole, notRegular, tooLarge, failed };

    Step step = Step::kept;
    Read read = Read::whole;
    std::vector<unsigned char> text;  // the clean text, when read whole
    std::uint64_t fileSize = 0;       // of the kept clean file
    const char* problem = nullptr;    // clean: what went wrong reading the FASTA file
    bool tooLong = false;             // clean: the text would exceed the longest text
    bool overBudget = false;          // clean: a text of gzip data would exceed the memory budget
    std::string distrust;             // clean: why the clean file found was not trusted
    bool fastaFound = false;          // the FASTA file's status below is known
    struct stat fasta {};             // of the FASTA file, as last seen
    FastaOrigin origin;               // of the FASTA file as it was cleaned, or as it is now
    bool recordMissing = false;       // kept: the clean file has no origin record yet
};

// Looks at the FASTA file and its clean file as the cleaner does, and reads (or, with
// cleanOverride, only reads) the clean text or cleans the FASTA file in memory. Prints and writes
// nothing; never throws but for memory.
CleanJudgement JudgeCleanFile(const CleanFileNames& names, bool cleanOverride,
                              const CleanLimits& limits = CleanLimits());

// What CommitCleanFile writes for a judgement, written ahead (on a worker, beside the slow
// judgement): the clean file and its origin record on the disk under temporary names, left for
// the commit to rename into place in the loop's order. Nothing for a judgement that writes no
// clean file, or in memory. Call it while the judgement still holds its text.
struct StagedClean {
    std::unique_ptr<velmor::AtomicFile> clean;   // when the judgement is to clean
    bool opened = false;                         // its temporary was created
    bool written = false;                        // the clean text is on the disk
    std::unique_ptr<velmor::AtomicFile> origin;  // the record, once the text is written
};
StagedClean StageCleanFile(const CleanJudgement& judgement, const CleanFileNames& names);

// The cleaner's messages and files for a judgement made without --clean-override: nothing for a
// kept file; "CFastaCleaner: Cleaning file F...Done.", the clean file and its origin record
// staged for it renamed into place, for one to clean. The failures of the judgement or of writing
// throw SystemFailure with the cleaner's messages (standard error, status 2), leaving no clean
// file.
void CommitCleanFile(const CleanJudgement& judgement, StagedClean& staged,
                     const CleanFileNames& names, const velmor::Console& console,
                     const CleanLimits& limits = CleanLimits());

// After the commit: the text read, or the failure of reading a kept clean file (or, with
// --clean-override, a clean file that cannot be read) as the loader reports it.
void ThrowIfUnread(const CleanJudgement& judgement, const std::string& shownClean);

// The mode of files derived from the judged input: no more readable than the FASTA file (or the
// clean file with --clean-override).
mode_t DerivedModeOf(const CleanJudgement& judgement);
// The owner of the input, whom derived files may belong to as well.
uid_t InputOwnerOf(const CleanJudgement& judgement);

// Both steps at once, for one file beside its FASTA file: makes sure its clean file exists and
// belongs to the FASTA file as it is, writing it when it does not.
class CFastaCleaner {
  public:
    explicit CFastaCleaner(const velmor::Console& console = velmor::Console(),
                           std::uint64_t longestText = longest_text);
    void operator()(const std::string& fastaFile);

  private:
    velmor::Console m_console;
    CleanLimits m_limits;
};

// The names of the clean file beside fastaFile.
CleanFileNames NamesBeside(const std::string& fastaFile);

#endif
