#include "engine/arrays_ahead.hpp"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <vector>

#include "derived_files/derived_file_names.hpp"
#include "engine/array_file_checks.hpp"
#include "engine/fasta_cleaner.hpp"
#include "engine/file_age.hpp"
#include "engine/opened_file.hpp"
#include "suffix_array/make_sa.hpp"
#include "suffix_array/progress_line.hpp"
#include "threads/thread_cap.hpp"

namespace {

// Size of the named file, 0 when there is none.
std::uint64_t SizeOf(const std::string& name) {
    return static_cast<std::uint64_t>(StampOfName(name).size);
}

// Bytes held per byte of text while it is worked on: the text, its suffix array, and the
// sorter's or the checker's working memory.
constexpr std::uint64_t kBytesPerByte = 6;

}  // namespace

CArraysAhead::CArraysAhead(std::vector<Source> sources, bool cleanOverride, CompareForm form,
                           std::uint64_t bytes)
    : m_sources(std::move(sources)),
      m_cleanOverride(cleanOverride),
      m_form(form),
      m_sortAhead(!velmor::ProgressLine::Enabled()),
      m_allowance(bytes),
      m_slots(m_sources.size()) {
    for (std::size_t k = 0; k < m_sources.size(); ++k) m_index.emplace(m_sources[k].textName, k);
    const unsigned cap = velmor::ThreadCap();
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(cap, m_sources.size()));
    // The workers (and the threads they start) take no signals: a signal that ends the run is
    // handled on the loop's thread, which then stands still while its temporaries are removed.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        for (unsigned w = 0; w < workers; ++w)
            m_workers.emplace_back([this, share = std::max(1u, cap / workers)] { Work(share); });
    } catch (const std::system_error&) {
        // Short of threads (or of memory for their stacks): the ones started do the work.
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

CArraysAhead::~CArraysAhead() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

std::unique_ptr<CArraysAhead::Result> CArraysAhead::Take(const std::string& textName) {
    const auto found = m_index.find(textName);
    if (found == m_index.end()) return nullptr;
    std::unique_lock<std::mutex> hold(m_lock);
    Slot& slot = m_slots[found->second];
    if (slot.state == State::waiting) {
        // Not started yet: worked out here and now, on every thread the run may use.
        slot.state = State::gone;
        hold.unlock();
        try {
            return Prepare(m_sources[found->second]);
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    m_changed.wait(hold, [&] { return slot.state != State::running; });
    if (slot.state != State::done) return nullptr;
    slot.state = State::gone;
    m_held -= slot.bytes;
    m_changed.notify_all();
    return std::move(slot.result);
}

void CArraysAhead::Work(unsigned share) {
    const velmor::ScopedThreadShare threads(share);
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        while (m_next < m_slots.size() && m_slots[m_next].state != State::waiting) ++m_next;
        if (m_stop || m_next == m_slots.size()) return;
        const std::size_t k = m_next;
        const Source& source = m_sources[k];
        const std::uint64_t size =
            std::max(SizeOf(source.cleanName), m_cleanOverride ? 0 : SizeOf(source.fastaName));
        const std::uint64_t bytes = kBytesPerByte * (m_form.bothStrands ? 2 * size + 1 : size);
        // In list order, so that the text asked for next is never the one kept waiting.
        if (m_held > 0 && m_held + bytes > m_allowance) {
            m_changed.wait(hold);
            continue;
        }
        Slot& slot = m_slots[k];
        slot.state = State::running;
        slot.bytes = bytes;
        m_held += bytes;
        ++m_next;
        hold.unlock();
        std::unique_ptr<Result> result;
        try {
            result = Prepare(source);
        } catch (const std::exception&) {
            result.reset();  // left to the loop, which reports it itself
        }
        hold.lock();
        slot.result = std::move(result);
        slot.state = slot.result ? State::done : State::gone;
        // Until taken, a result holds its text, and its suffix array only when sorted here.
        slot.bytes =
            slot.result
                ? slot.result->text.size() +
                      (slot.result->sa ? sizeof(std::int32_t) * slot.result->text.size() : 0)
                : 0;
        m_held = m_held - bytes + slot.bytes;
        m_changed.notify_all();
    }
}

std::unique_ptr<CArraysAhead::Result> CArraysAhead::Prepare(const Source& source) const {
    auto result = std::make_unique<Result>();
    std::string clean;
    {
        // The clean file the cleaner would keep; otherwise the text it would write.
        COpenedFile file(source.cleanName);
        const bool kept =
            file.IsRegularFile() &&
            (m_cleanOverride || !IsOlderThanSource(source.cleanName, source.fastaName));
        if (kept) {
            if (file.Size() > longest_text) return nullptr;
            clean.resize(file.Size());
            if (!file.ReadAll(reinterpret_cast<unsigned char*>(&clean[0]))) return nullptr;
        } else if (m_cleanOverride || !CleanTextOf(source.fastaName, clean)) {
            return nullptr;
        }
    }
    if (SearchedLength(static_cast<std::uint32_t>(clean.size()), m_form) > longest_text)
        return nullptr;
    std::uint32_t n = static_cast<std::uint32_t>(clean.size());
    {
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[n]);
        std::copy(clean.begin(), clean.end(), bytes.get());
        std::string().swap(clean);
        bytes = SearchedText(std::move(bytes), n, m_form);
        result->text.assign(reinterpret_cast<const char*>(bytes.get()), n);
    }
    const auto* text = reinterpret_cast<const unsigned char*>(result->text.data());
    const std::string arrayName = velmor::SuffixArrayFileName(source.textName);
    result->sa.reset(new std::int32_t[n]);
    switch (ReadSuffixArrayFile(arrayName, n, result->sa.get(), result->file)) {
        case ArrayFileRead::failed:
            return nullptr;
        case ArrayFileRead::read:
            result->valid = IsSuffixArrayOf(text, n, result->sa.get());
            if (result->valid) result->sa.reset();  // the file holds it; the loop needs no copy
            break;
        case ArrayFileRead::unfit:
            result->file = StampOfName(arrayName);
            break;
    }
    if (!result->valid && !m_sortAhead) return nullptr;
    if (!result->valid) {
        // Sorted as make_sa sorts: on a copy of the text.
        const std::vector<unsigned char> copy(text, text + n);
        if (!sort_suffixes(copy, result->sa.get(), result->sa.get() + n).empty()) return nullptr;
    }
    return result;
}
