// The texts of a run, each prepared once, and the pair loader's console protocol, written once
// for every caller: the run's replay of its pair loop and the per-pair reference calculator.
//
// LoadPair announces an ordered pair, has both FASTA files cleaned, reads both clean texts, checks
// the pair in the form compared and makes sure of the suffix array file of B's searched text,
// with exactly the messages and files of a pair-by-pair loader, in the same order. Each file is
// judged, read and (as B) checked once per run: later pairs find it done. The work itself may be
// prepared ahead on all CPUs (texts_ahead.hpp); LoadPair takes what was prepared and does only
// what must keep the loop's order (the messages, the files written, the failures), so a failure
// found early is reported where and as a run on one thread reports it.
#ifndef VELMOR_DERIVED_FILES_RUN_TEXTS_HPP
#define VELMOR_DERIVED_FILES_RUN_TEXTS_HPP

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "derived_files/derived_file_names.hpp"
#include "derived_files/prepared_text.hpp"
#include "derived_files/texts_ahead.hpp"
#include "parallel/work_counter.hpp"
#include "sequences/searched_text.hpp"

class CRunTexts {
  public:
    struct Options {
        bool cleanOverride = false;      // clean files are read as they are, never made
        CompareForm form;                // the text searched, and its suffix array file
        unsigned threads = 1;            // for the checks and sorts of suffix arrays
        bool keepArrays = false;         // B's suffix array stays in memory (SuffixArray)
        std::uint64_t memoryBudget = 0;  // the run's: bounds each clean text (0 for none)
        bool inMemory = false;           // no derived file is read or written (CleanFileNames)
        // B's suffix arrays to build are not sorted when the loop meets them but wait for the
        // caller's joined index (WaitingArrays); for a quiet run, whose loop prints nothing.
        bool deferSorts = false;
    };
    CRunTexts(Options options, CDerivedNames names, velmor::Console console);
    // Waits for arrays still being stored (CompleteArrays).
    ~CRunTexts();

    // Starts preparing, on all threads, the texts that LoadPair will need over the wanted cells
    // (i, j) of files, in the order it will need them, holding about `bytes` at most in texts not
    // yet taken. progress, when given, counts the bytes of the files prepared, out of the total
    // that AheadBytes returns. EndAhead frees what is left.
    void PrepareAhead(const std::vector<std::string>& files,
                      const std::function<bool(std::uint32_t, std::uint32_t)>& wanted,
                      std::uint64_t bytes, velmor::WorkCounter* progress);
    // The same for texts only ever loaded by LoadText, in the order of files.
    void PrepareTextsAhead(const std::vector<std::string>& files, std::uint64_t bytes);
    std::uint64_t AheadBytes() const { return m_ahead ? m_ahead->TotalBytes() : 0; }
    void EndAhead() { m_ahead.reset(); }

    // The messages and file work of the pair loader for the pair (seqA, seqB); false, after the
    // "Reading files: " line alone, for equal names. Failures throw (RunFailure) with their
    // messages.
    bool LoadPair(const std::string& seqA, const std::string& seqB);
    // A sequence's clean text alone, read and checked as LoadPair reads A, without messages:
    // for a run that measures no pair of it but must know its text.
    void LoadText(const std::string& sequence);

    // Whether the sequence was loaded as A or B.
    bool Loaded(const std::string& sequence) const { return Find(sequence) != nullptr; }
    // The text of a sequence loaded as A or B as the form compares it (its clean text, or the
    // DNA-only view of it); none for a sequence only ever paired with itself. Then the searched
    // text goes on with "#" and the reverse strand for both strands.
    const unsigned char* Text(const std::string& sequence) const;
    // The length of its clean text (Text holds that many bytes of it).
    std::uint32_t Length(const std::string& sequence) const;
    // With --both-strands, the reverse strand of that text (Length bytes); none otherwise.
    const unsigned char* ReverseStrand(const std::string& sequence) const;
    // Its length as the distance counts it: Length, or with --dna-only its letters compared.
    std::uint64_t Measured(const std::string& sequence) const;
    // The searched text's length (Length, or 2 Length + 1 for both strands).
    std::uint32_t SearchedLength(const std::string& sequence) const;
    // With keepArrays, the suffix array of the searched text of a sequence loaded as B.
    const sa_index* SuffixArray(const std::string& sequence) const;
    // The XXH64 checksum of a sequence's clean text, as the run read or cleaned it.
    std::uint64_t Checksum(const std::string& sequence) const;
    // Bytes of all kept texts, and of their kept suffix arrays.
    std::uint64_t HeldBytes() const { return m_heldBytes; }

    // With deferSorts: the sequences loaded as B whose suffix arrays wait to be sorted, in the
    // order the loop met them.
    const std::vector<std::string>& WaitingArrays() const { return m_waiting; }
    // Room for the suffix arrays of these waiting sequences' searched texts (SearchedLength
    // entries each): their kept entries, or else one block for all of them, given back to the
    // system as soon as their files are written.
    std::vector<sa_index*> ArrayRooms(const std::vector<std::string>& sequences);
    // The waiting arrays of these sequences, filled in their ArrayRooms, wait no more: kept, or
    // stored as the loop would have: their files written on all threads (and their entries
    // freed unless kept), then committed in the loop's order behind the caller's back while it
    // goes on with its work.
    void CompleteArrays(const std::vector<std::string>& sequences);
    // Waits for the arrays being stored, then sorts and stores here every array still waiting,
    // in the loop's order. The first failure of storing is thrown as the loop throws it.
    void FinishArrays();

  private:
    struct Kept {
        TextSource source;
        PreparedText prepared;
        bool arrayEnsured = false;
    };
    Kept& Judged(const std::string& sequence);
    void EnsureArray(Kept& kept);
    // The judged array stored (built) or checked, and kept or dropped; counted: its kept entries
    // are in HeldBytes already.
    void StoreArray(Kept& kept, bool counted);
    // The files of arrays filled by the caller written under temporary names, on all threads.
    void StageFilled(const std::vector<Kept*>& filled);
    // Waits for the storing under way; throws its failure.
    void JoinStoring();
    const Kept* Find(const std::string& sequence) const;
    TextSource SourceOf(const std::string& sequence, bool searched) const;
    PrepareOptions PrepareOptionsOf() const;

    Options m_options;
    CDerivedNames m_names;
    velmor::Console m_console;
    std::map<std::string, Kept> m_texts;  // by sequence file name
    std::uint64_t m_heldBytes = 0;
    std::unique_ptr<CTextsAhead> m_ahead;
    std::vector<std::string> m_waiting;        // WaitingArrays
    std::unique_ptr<sa_index[]> m_roomBlock;   // ArrayRooms' block
    std::map<std::string, sa_index*> m_rooms;  // the room of each sequence in it
    std::thread m_storing;                     // CompleteArrays' work
    std::exception_ptr m_storeFailure;         // its failure
};

#endif
