#include "suffix_array/progress_line.hpp"

#include <unistd.h>

#include <cstdio>

#include "console/console.hpp"
#include "console/run_progress.hpp"

namespace velmor {
namespace {
// Redraws per second at most: enough to look alive, cheap on slow terminals.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
}  // namespace

bool ProgressLine::Enabled() {
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal && !console::Quiet();
}

ProgressLine::ProgressLine(std::string stage, std::uint64_t total)
    : m_stage(std::move(stage)), m_total(total), m_start(std::chrono::steady_clock::now()) {
    if (Enabled() && total >= kMinimumTotal) m_ticker = std::thread([this] { Tick(); });
}

ProgressLine::~ProgressLine() {
    if (!m_ticker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_ticker.join();
    std::fputs("\0338\033[K", stderr);
    std::fflush(stderr);
}

void ProgressLine::Reach(std::uint64_t done) {
    Set(done);
    if (!Shown()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_redraw = true;
    }
    m_wake.notify_all();
}

void ProgressLine::Tick() {
    std::unique_lock<std::mutex> lock(m_mutex);
    Draw();  // at once, so that even a stage shorter than one interval shows what it is
    for (;;) {
        m_wake.wait_for(lock, kRedrawInterval, [this] { return m_stop || m_redraw; });
        if (m_stop) break;
        m_redraw = false;
        Draw();
    }
}

void ProgressLine::Draw() {
    const std::uint64_t done = m_done.load(std::memory_order_relaxed);
    const double fraction =
        m_total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(m_total);
    const double percent = 100.0 * (fraction > 1.0 ? 1.0 : fraction);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    // Save the cursor the first time, return to it and clear behind it after that.
    std::fputs(m_drawn ? "\0338\033[K" : "\0337", stderr);
    m_drawn = true;
    // The whole run's place comes first, when a run of pairs is under way.
    const std::string run = console::RunText(fraction);
    if (!run.empty()) std::fprintf(stderr, " %s |", run.c_str());
    std::fprintf(stderr, " %s: %.0f%% (%.1f s)", m_stage.c_str(), percent, elapsed);
    std::fflush(stderr);
}

}  // namespace velmor
