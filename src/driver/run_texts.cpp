#include "driver/run_texts.hpp"

#include <iostream>

#include "engine/fasta_cleaner.hpp"

const CRunTexts::Kept& CRunTexts::Read(const std::string& sequence) {
    auto found = m_texts.find(sequence);
    if (found != m_texts.end()) return found->second;
    Kept kept;
    kept.bytes = ReadCleanFile(sequence + ".cln", kept.length);
    m_heldBytes += kept.length;
    return m_texts.emplace(sequence, std::move(kept)).first->second;
}

bool CRunTexts::Replay(const std::string& seqA, const std::string& seqB) {
    std::cout << "Reading files: " << seqA << " (seq A) and " << seqB << " (seq B)." << std::endl;
    if (seqA == seqB) return false;
    if (m_cleanOverride) {
        std::cout << "clean overidden." << std::flush;
    } else {
        std::cout << "cleaning fasta." << std::flush;
        CFastaCleaner cleaner;
        cleaner(seqA);
        cleaner(seqB);
    }
    Read(seqA);
    const Kept& b = Read(seqB);
    m_arrays.Ensure(seqB + ".cln", b.bytes.get(), b.length, false);
    std::cout << "Done reading. " << std::endl;
    return true;
}

const unsigned char* CRunTexts::Text(const std::string& sequence) const {
    const auto found = m_texts.find(sequence);
    return found == m_texts.end() ? nullptr : found->second.bytes.get();
}

std::uint32_t CRunTexts::Length(const std::string& sequence) const {
    const auto found = m_texts.find(sequence);
    return found == m_texts.end() ? 0 : found->second.length;
}
