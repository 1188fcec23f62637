// The clean text of a FASTA file, the form every comparison reads: upper-case letters only, with
// "#" opening every record and one final "#". "#" ends every match; nothing else in Velmor
// gives it a meaning.
#ifndef VELMOR_SEQUENCES_CLEAN_TEXT_HPP
#define VELMOR_SEQUENCES_CLEAN_TEXT_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sequences/fasta_source.hpp"

namespace velmor {

// The record separator of clean texts.
constexpr unsigned char kSeparator = '#';

// The letters of FASTA text upper-cased, "#" for every ">" line, everything else dropped; the
// text may come in blocks cut anywhere.
class CCleanFilter {
  public:
    // Appends the clean bytes of block[0..size-1] to clean.
    void Append(const char* block, std::size_t size, std::string& clean);

  private:
    bool m_inHeader = false;  // discarding the rest of a ">" line, up to and including its end
};

// How long a clean text may grow: longestText in any case, and inflatedText when it comes out of
// gzip data (which a small file can hold without bound).
struct CleanTextLimits {
    std::uint64_t longestText = ~std::uint64_t{0};
    std::uint64_t inflatedText = ~std::uint64_t{0};
};

// What stopped a clean text short of its end: nothing, or the limit it would have exceeded.
enum class CleanTextStop { none, longestText, inflatedText };

// The whole clean text of what `in` yields, the final "#" included, into clean. False when the
// source failed (in.Problem() says why), or with stop set when the text would exceed a limit; the
// input is not read further then.
bool CleanInto(CFastaSource& in, const CleanTextLimits& limits, std::vector<unsigned char>& clean,
               CleanTextStop& stop);

}  // namespace velmor

#endif
