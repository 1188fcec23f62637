// The pair loop of a run replayed for its console text and derived files, each text read once.
//
// Every ordered pair is announced, cleaned and checked exactly as the pair loader does it, in
// the same order and with the same messages (clean files, and suffix array files built and
// verified where missing or damaged), but each clean text is read once and kept for the run,
// and a suffix array file already verified in this run is not read again. The measurement of
// all pairs then runs at once on the kept texts.
#ifndef VELMOR_DRIVER_RUN_TEXTS_HPP
#define VELMOR_DRIVER_RUN_TEXTS_HPP

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/derived_files.hpp"

class CRunTexts {
  public:
    explicit CRunTexts(bool cleanOverride) : m_cleanOverride(cleanOverride) {}

    // The messages and file work of the pair loader for the pair (seqA, seqB); false, after
    // the "Reading files: " line alone, for equal names. Failures print and throw as there.
    bool Replay(const std::string& seqA, const std::string& seqB);

    // Works out ahead, on all CPUs, the suffix array files that replaying the pair loop over
    // the wanted cells (i, j) of files will make sure of, holding about `bytes` at most;
    // EndAhead frees what is left.
    void WorkAhead(const std::vector<std::string>& files,
                   const std::function<bool(std::int32_t, std::int32_t)>& wanted,
                   std::uint64_t bytes);
    void EndAhead() { m_arrays.EndAhead(); }

    // The clean text of a sequence replayed as A or B, and its length; none and 0 for a
    // sequence only ever paired with itself.
    const unsigned char* Text(const std::string& sequence) const;
    std::uint32_t Length(const std::string& sequence) const;
    // Bytes of all kept texts.
    std::uint64_t HeldBytes() const { return m_heldBytes; }

  private:
    struct Kept {
        std::unique_ptr<unsigned char[]> bytes;
        std::uint32_t length = 0;
        velmor::FileStamp stamp;  // state of the clean file the bytes came from
    };
    const Kept& Read(const std::string& sequence);

    bool m_cleanOverride;
    std::map<std::string, Kept> m_texts;  // by sequence file name
    std::uint64_t m_heldBytes = 0;
    CSuffixArrayFiles m_arrays;
};

#endif
