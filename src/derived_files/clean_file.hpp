// The clean file of a FASTA file (its name plus ".cln", or its place in the index folder):
// upper-case letters only, with "#" opening every record and one final "#". Everything downstream
// (suffix arrays, matching) reads clean texts only, so each FASTA file is cleaned once and the
// clean file is reused, unchanged, by every later run.
//
// The work comes in two steps, so that the slow one can run ahead on other threads while the pair
// loop keeps its order: JudgeCleanFile looks at the files and reads or cleans the text in memory,
// printing and writing nothing; CommitCleanFile, in the loop's order, prints the cleaner's messages
// and writes the clean file when the judgement says so, or throws the failure it found.
#ifndef VELMOR_DERIVED_FILES_CLEAN_FILE_HPP
#define VELMOR_DERIVED_FILES_CLEAN_FILE_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "suffix_array/sa_index.hpp"

// What the cleaner finds for one FASTA file, and the clean text it comes to.
struct CleanJudgement {
    enum class Step {
        kept,             // a clean file exists, is writable and not older than the FASTA file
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
};

// Looks at fastaFile and its clean file cleanFile as the cleaner does, and reads (or, with
// cleanOverride, only reads) the clean text or cleans the FASTA file in memory. Prints and writes
// nothing; never throws but for memory. longestText: the longest clean text accepted.
CleanJudgement JudgeCleanFile(const std::string& fastaFile, const std::string& cleanFile,
                              bool cleanOverride, std::uint64_t longestText = longest_text);

// The cleaner's messages and clean file for a judgement made without --clean-override: nothing
// for a kept file, "CFastaCleaner: Cleaning file F...Done." and the file written from
// text[0..length-1] (the clean text, which the judgement may no longer hold) for one to clean.
// The failures of the judgement or of writing throw SystemFailure with the cleaner's messages
// (standard error, status 2), leaving no clean file.
void CommitCleanFile(const CleanJudgement& judgement, const unsigned char* text, std::size_t length,
                     const std::string& fastaFile, const std::string& cleanFile,
                     const velmor::Console& console, std::uint64_t longestText = longest_text);

// After the commit: the text read, or the failure of reading a kept clean file (or, with
// --clean-override, a clean file that cannot be read) as the loader reports it.
void ThrowIfUnread(const CleanJudgement& judgement, const std::string& cleanFile);

// Both steps at once, for one file: makes sure the clean file of fastaFile exists and is not older
// than fastaFile, writing it when it does not or is.
class CFastaCleaner {
  public:
    explicit CFastaCleaner(const velmor::Console& console = velmor::Console(),
                           std::uint64_t longestText = longest_text);
    void operator()(const std::string& fastaFile, const std::string& cleanFile);
    // The clean file beside the FASTA file.
    void operator()(const std::string& fastaFile);

  private:
    velmor::Console m_console;
    std::uint64_t m_longestText;
};

#endif
