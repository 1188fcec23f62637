#include "driver/run_texts.hpp"

#include <iostream>
#include <set>

#include "console/console.hpp"
#include "derived_files/derived_file_names.hpp"
#include "engine/fasta_cleaner.hpp"

const CRunTexts::Kept& CRunTexts::Read(const std::string& sequence) {
    auto found = m_texts.find(sequence);
    if (found != m_texts.end()) return found->second;
    Kept kept;
    kept.bytes = ReadCleanFile(velmor::CleanFileName(sequence), kept.length, &kept.stamp);
    m_heldBytes += kept.length;
    return m_texts.emplace(sequence, std::move(kept)).first->second;
}

bool CRunTexts::Replay(const std::string& seqA, const std::string& seqB) {
    std::ostream& log = velmor::console::Log();
    log << "Reading files: " << seqA << " (seq A) and " << seqB << " (seq B)." << std::endl;
    if (seqA == seqB) return false;
    if (m_cleanOverride) {
        log << "clean overidden." << std::flush;
    } else {
        log << "cleaning fasta." << std::flush;
        CFastaCleaner cleaner;
        cleaner(seqA);
        cleaner(seqB);
    }
    Read(seqA);
    const Kept& b = Read(seqB);
    m_arrays.Ensure(velmor::CleanFileName(seqB), b.bytes.get(), b.length, b.stamp, false);
    log << "Done reading. " << std::endl;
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

void CRunTexts::WorkAhead(const std::vector<std::string>& files,
                          const std::function<bool(std::int32_t, std::int32_t)>& wanted,
                          std::uint64_t bytes) {
    // In the order the replay makes sure of them: each B at its first pair.
    std::vector<CArraysAhead::Source> sources;
    std::set<std::string> listed;
    const auto count = static_cast<std::int32_t>(files.size());
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::int32_t j = 0; j < count; ++j) {
            const std::string& b = files[j];
            if (files[i] == b || !wanted(i, j) || !listed.insert(b).second) continue;
            sources.push_back({velmor::CleanFileName(b), b});
        }
    }
    m_arrays.WorkAhead(std::move(sources), m_cleanOverride, bytes);
}
