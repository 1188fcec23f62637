/*
 * Replays the pairs of a run one at a time, loading each clean text on its first use and keeping
 * it in a map under the sequence's file name. Replay does the reading and has the suffix array
 * files of B ensured; the other public methods only look up what it kept. Text, Length,
 * ReverseStrand and Measured therefore answer for a sequence only after a Replay that paired it
 * with a different one.
 */
#include "driver/run_texts.hpp"

#include <iostream>

#include "console/console.hpp"
#include "derived_files/derived_file_names.hpp"
#include "engine/fasta_cleaner.hpp"
#include "engine/strand_transform.hpp"
#include "suffix_array/make_sa.hpp"

const CRunTexts::Kept& CRunTexts::Read(const std::string& sequence) {
    auto found = m_texts.find(sequence);
    if (found != m_texts.end()) return found->second;
    Kept kept;
    kept.bytes = ReadCleanFile(velmor::CleanFileName(sequence), kept.length, &kept.stamp);
    // Counted on the clean text as read, before the branches below hand the buffer on or rewrite
    // it.
    kept.letters = m_form.dnaOnly ? CountDnaLetters(kept.bytes.get(), kept.length) : kept.length;
    std::uint32_t searched = kept.length;
    // A text too long for its both strands is refused when it is first searched as B.
    if (SearchedLength(kept.length, m_form) <= longest_text) {
        kept.bytes = SearchedText(std::move(kept.bytes), searched, m_form);
    } else if (m_form.dnaOnly) {
        MakeDnaOnly(kept.bytes.get(), kept.length);
    }
    kept.searched = searched;
    m_heldBytes += kept.searched;
    // References into a std::map survive later insertions, so Replay can still use A's entry after
    // B is read.
    return m_texts.emplace(sequence, std::move(kept)).first->second;
}

bool CRunTexts::Replay(const std::string& seqA, const std::string& seqB) {
    std::ostream& log = velmor::console::Log();
    log << "Reading files: " << seqA << " (seq A) and " << seqB << " (seq B)." << std::endl;
    // Leaves before Read, so a self pair puts nothing into the map.
    if (seqA == seqB) return false;
    if (m_cleanOverride) {
        log << "clean overidden." << std::flush;
    } else {
        log << "cleaning fasta." << std::flush;
        CFastaCleaner cleaner;
        cleaner(seqA);
        cleaner(seqB);
    }
    const Kept& a = Read(seqA);
    const Kept& b = Read(seqB);
    const std::string cleanB = velmor::CleanFileName(seqB);
    CheckPairForm(m_form, seqA, a.letters, seqB, b.letters, cleanB, b.length);
    // Only B's array is ensured here; A's is ensured by a pair that has it as B.
    m_arrays.Ensure(SearchedArrayBase(cleanB, m_form), b.bytes.get(),
                    static_cast<std::uint32_t>(b.searched), b.stamp, false);
    log << "Done reading. " << std::endl;
    return true;
}

// Never loads a text: a missing name gives null, which the callers turn into null or 0.
const CRunTexts::Kept* CRunTexts::Find(const std::string& sequence) const {
    const auto found = m_texts.find(sequence);
    return found == m_texts.end() ? nullptr : &found->second;
}

const unsigned char* CRunTexts::Text(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    return kept == nullptr ? nullptr : kept->bytes.get();
}

std::uint32_t CRunTexts::Length(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    return kept == nullptr ? 0 : kept->length;
}

const unsigned char* CRunTexts::ReverseStrand(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    if (kept == nullptr || !m_form.bothStrands) return nullptr;
    // Skips the text and the one "#" byte. With a length of 5 the text is at 0 to 4, "#" at 5, and
    // the reverse strand starts at 6.
    return kept->bytes.get() + kept->length + 1;
}

std::uint64_t CRunTexts::Measured(const std::string& sequence) const {
    const Kept* kept = Find(sequence);
    return kept == nullptr ? 0 : kept->letters;
}
