#include "derived_files/texts_ahead.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "derived_files/open_limit.hpp"

namespace {

// A text prepared ahead may hold its staged files open until it is taken: the clean file, its
// record and its suffix array file, each a temporary and its folder.
constexpr std::uint64_t kDescriptorsPerText = 6;

// Texts that may wait ahead at once within the process's limit of open files.
std::size_t MostTextsAhead() {
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(velmor::SpareDescriptors() / kDescriptorsPerText, 1, 1024));
}

}  // namespace

CTextsAhead::CTextsAhead(std::vector<TextSource> sources, const PrepareOptions& options,
                         std::uint64_t bytes, velmor::WorkCounter* progress)
    : m_sources(std::move(sources)),
      m_options(options),
      m_allowance(bytes),
      m_progress(progress),
      m_mostAhead(MostTextsAhead()),
      m_slots(m_sources.size()) {
    m_options.threads = std::max(1u, m_options.threads);
    for (std::size_t k = 0; k < m_sources.size(); ++k) {
        const CleanFileNames& names = m_sources[k].clean;
        m_index.emplace(names.fasta, k);
        // The clean text is at most as long as its FASTA file (a gzip file may hold more: what
        // it holds is counted once it is known).
        struct stat status {};
        const std::string& name = m_options.cleanOverride ? names.clean : names.fasta;
        if (stat(name.c_str(), &status) == 0)
            m_slots[k].fileBytes = static_cast<std::uint64_t>(status.st_size);
    }
    // On one thread nothing runs beside the loop: it prepares each text when it asks for it.
    const unsigned threads = m_options.threads;
    if (threads <= 1) return;
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads, m_sources.size()));
    // The workers (and the threads they start) take no signals: a signal that ends the run is
    // handled on the loop's thread, which then stands still while its temporaries are removed.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        for (unsigned w = 0; w < workers; ++w)
            m_workers.emplace_back(
                [this, share = std::max(1u, threads / workers)] { Work(share); });
    } catch (const std::system_error&) {
        // Short of threads (or of memory for their stacks): the ones started do the work.
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

CTextsAhead::~CTextsAhead() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

std::uint64_t CTextsAhead::TotalBytes() const {
    std::uint64_t total = 0;
    for (const Slot& slot : m_slots) total += slot.fileBytes;
    return total;
}

std::unique_ptr<PreparedText> CTextsAhead::Prepare(std::size_t k, unsigned threads) const {
    PrepareOptions options = m_options;
    options.threads = threads;
    auto prepared = std::make_unique<PreparedText>(PrepareText(m_sources[k], options));
    if (m_progress != nullptr) m_progress->Add(m_slots[k].fileBytes);
    return prepared;
}

std::unique_ptr<PreparedText> CTextsAhead::Take(const std::string& fastaFile) {
    const auto found = m_index.find(fastaFile);
    if (found == m_index.end()) return nullptr;
    std::unique_lock<std::mutex> hold(m_lock);
    Slot& slot = m_slots[found->second];
    m_changed.wait(hold, [&] { return slot.state != State::running; });
    if (slot.state == State::taken) return nullptr;
    if (slot.state != State::done) {
        // Not started yet, or left by its worker: prepared here and now, on every thread.
        slot.state = State::taken;
        hold.unlock();
        return Prepare(found->second, m_options.threads);
    }
    slot.state = State::taken;
    m_held -= slot.bytes;
    --m_ahead;
    m_changed.notify_all();
    return std::move(slot.result);
}

void CTextsAhead::Work(unsigned share) {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        while (m_next < m_slots.size() && m_slots[m_next].state != State::waiting) ++m_next;
        if (m_stop || m_next == m_slots.size()) return;
        const std::size_t k = m_next;
        const std::uint64_t fileBytes = m_slots[k].fileBytes;
        const std::uint64_t searched = m_options.form.bothStrands ? 2 * fileBytes + 1 : fileBytes;
        const std::uint64_t bytes = kWorkingBytesPerByte * searched;
        // In list order, so that the text asked for next is never the one kept waiting.
        if (m_ahead > 0 && (m_held + bytes > m_allowance || m_ahead >= m_mostAhead)) {
            m_changed.wait(hold);
            continue;
        }
        Slot& slot = m_slots[k];
        slot.state = State::running;
        slot.bytes = bytes;
        m_held += bytes;
        ++m_ahead;
        ++m_next;
        hold.unlock();
        std::unique_ptr<PreparedText> result;
        try {
            result = Prepare(k, share);
        } catch (const std::exception&) {
            result.reset();  // left to the loop, which meets the failure itself (memory)
        }
        hold.lock();
        slot.result = std::move(result);
        slot.state = slot.result ? State::done : State::failed;
        if (!slot.result) --m_ahead;
        // Until taken, a result holds its text, and its suffix array when it was sorted.
        slot.bytes = slot.result ? slot.result->text.capacity() +
                                       sizeof(sa_index) * slot.result->array.entries.capacity()
                                 : 0;
        m_held = m_held - bytes + slot.bytes;
        m_changed.notify_all();
    }
}
