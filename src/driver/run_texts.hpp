// The pair loop of a run replayed for its console text and derived files, each text read once.
//
// Every ordered pair is announced, cleaned and checked exactly as the pair loader does it, in
// the same order and with the same messages (clean files, the checks of the form compared, and
// the suffix array files of B's searched text built and verified where missing or damaged),
// but each clean text is read once and kept for the run, in the form compared, and a suffix
// array file already verified in this run is not read again. The measurement of all pairs then
// runs at once on the kept texts.
#ifndef VELMOR_DRIVER_RUN_TEXTS_HPP
#define VELMOR_DRIVER_RUN_TEXTS_HPP

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/compare_form.hpp"
#include "engine/derived_files.hpp"

class CRunTexts {
  public:
    CRunTexts(bool cleanOverride, CompareForm form)
        : m_cleanOverride(cleanOverride), m_form(form) {}

    // The messages and file work of the pair loader for the pair (seqA, seqB); false, after
    // the "Reading files: " line alone, for equal names. Failures print and throw (or end the
    // run) as there.
    bool Replay(const std::string& seqA, const std::string& seqB);

    // The text of a sequence replayed as A or B as the form compares it (its clean text, or
    // the DNA-only view of it), and its length, the length of its clean text; none and 0 for
    // a sequence only ever paired with itself.
    const unsigned char* Text(const std::string& sequence) const;
    std::uint32_t Length(const std::string& sequence) const;
    // With --both-strands, the reverse strand of that text (Length bytes); none otherwise.
    const unsigned char* ReverseStrand(const std::string& sequence) const;
    // Its length as the distance counts it: Length, or with --dna-only its letters compared.
    std::uint64_t Measured(const std::string& sequence) const;
    // Bytes of all kept texts.
    std::uint64_t HeldBytes() const { return m_heldBytes; }

  private:
    struct Kept {
        // B's searched text (SearchedText): the text, then for both strands "#" and the
        // reverse strand, when that fits a suffix array; the text alone otherwise.
        std::unique_ptr<unsigned char[]> bytes;
        std::uint32_t length = 0;    // of the clean text
        std::uint64_t searched = 0;  // bytes held
        std::uint64_t letters = 0;   // the length that the distance counts
        velmor::FileStamp stamp;     // state of the clean file the bytes came from
    };
    const Kept* Find(const std::string& sequence) const;
    const Kept& Read(const std::string& sequence);

    bool m_cleanOverride;
    CompareForm m_form;
    std::map<std::string, Kept> m_texts;  // by sequence file name
    std::uint64_t m_heldBytes = 0;
    CSuffixArrayFiles m_arrays;
};

#endif
