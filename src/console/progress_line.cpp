/*
 * Draws and erases a one-line progress display on standard error while stages of work run. Begin
 * hands out a Stage whose counter the working code advances. A ticker thread redraws from that
 * counter every 250 ms, or sooner at a milestone, and destroying the Stage draws it once more and
 * clears the line. m_lock keeps these drawings apart, and m_current tells the ticker which stage
 * to draw, if any.
 */
#include "console/progress_line.hpp"

#include <cstdio>

namespace velmor {
namespace {
// Redraws per second at most: enough to look alive, cheap on slow terminals.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
using Clock = std::chrono::steady_clock;
}  // namespace

RunProgress::RunProgress(bool shown) : m_shown(shown), m_start(Clock::now()) {
    if (m_shown) m_ticker = std::thread([this] { Tick(); });
}

RunProgress::~RunProgress() {
    if (!m_ticker.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Set under the lock, so the ticker cannot test its condition, miss the change and then
        // sleep through the notification.
        m_stop = true;
    }
    m_wake.notify_all();
    m_ticker.join();
}

void RunProgress::Declare(const std::vector<std::pair<std::string, double>>& stages) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stages = stages;
}

std::unique_ptr<RunProgress::Stage> RunProgress::Begin(const std::string& name,
                                                       std::uint64_t units) {
    std::size_t index = 0;
    while (index < m_stages.size() && m_stages[index].first != name) ++index;
    if (index == m_stages.size()) {
        std::lock_guard<std::mutex> hold(m_lock);
        // Weight 0 leaves both sums of RunFraction unchanged.
        m_stages.emplace_back(name, 0.0);
    }
    std::unique_ptr<Stage> stage(new Stage(*this, index));
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stageStart = Clock::now();
    }
    Show(*stage, units);
    return stage;
}

void RunProgress::Show(Stage& stage, std::uint64_t units) {
    stage.m_units = units;
    // Calling SetUnits again on the stage already drawn only changes its total; the next redraw
    // picks that up.
    if (!m_shown || units < kMinimumUnits || m_current == &stage) return;
    stage.m_counter.OnMilestone([this] {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // The flag keeps a milestone that arrives while the ticker is not waiting; its next
            // wait then returns at once.
            m_redraw = true;
        }
        m_wake.notify_all();
    });
    std::lock_guard<std::mutex> hold(m_lock);
    m_current = &stage;
    // Makes the first drawing save the cursor afresh, after whatever text now ends the line.
    m_drawn = false;
    Draw();  // at once, so that even a stage shorter than one interval shows what it is
}

RunProgress::Stage::Stage(RunProgress& run, std::size_t index) : m_run(run), m_index(index) {}

RunProgress::Stage::~Stage() { m_run.End(*this); }

void RunProgress::Stage::SetUnits(std::uint64_t units) { m_run.Show(*this, units); }

void RunProgress::End(Stage& stage) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_current != &stage) return;
    // Its last state, then nothing: a stage whose count never moved ends at 0 %.
    Draw();
    std::fputs("\0338\033[K", stderr);
    std::fflush(stderr);
    m_current = nullptr;
}

void RunProgress::Tick() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        // Releases m_lock while waiting; a timeout also falls through to a redraw.
        m_wake.wait_for(hold, kRedrawInterval, [this] { return m_stop || m_redraw; });
        if (m_stop) break;
        m_redraw = false;
        if (m_current != nullptr) Draw();
    }
}

double RunProgress::RunFraction(const Stage& stage, double stageFraction) const {
    double total = 0.0;
    double before = 0.0;
    for (std::size_t k = 0; k < m_stages.size(); ++k) {
        total += m_stages[k].second;
        if (k < stage.m_index) before += m_stages[k].second;
    }
    // Negative means no weights to go by, and Draw then leaves out the run's share.
    if (total <= 0.0) return -1.0;
    // With weights 1 and 3 and the second stage half done: (1 + 0.5 * 3) / 4 = 0.625.
    return (before + stageFraction * m_stages[stage.m_index].second) / total;
}

void RunProgress::Draw() {
    const Stage& stage = *m_current;
    const std::uint64_t done = stage.m_counter.Done();
    // Zero units count as complete, which also avoids dividing by zero.
    double fraction =
        stage.m_units == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(stage.m_units);
    if (fraction > 1.0) fraction = 1.0;
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - m_stageStart).count();
    // Save the cursor the first time, return to it and clear behind it after that.
    std::fputs(m_drawn ? "\0338\033[K" : "\0337", stderr);
    m_drawn = true;
    const double run = RunFraction(stage, fraction);
    if (run >= 0.0) {
        std::fprintf(stderr, " %.0f %%", 100.0 * run);
        if (run > 0.0) {
            const double sinceStart = std::chrono::duration<double>(now - m_start).count();
            // Assumes the rest goes at the pace so far: 20 s at 0.25 gives 20 * 0.75 / 0.25 = 60
            // s.
            std::fprintf(stderr, ", %.0f s left", sinceStart * (1.0 - run) / run);
        }
        std::fputs(" |", stderr);
    }
    std::fprintf(stderr, " %s: %.0f%% (%.1f s)", m_stages[stage.m_index].first.c_str(),
                 100.0 * fraction, elapsed);
    std::fflush(stderr);
}

}  // namespace velmor
