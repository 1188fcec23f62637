// A live progress line on standard error for the long stages (suffix sorting, matching).
//
// It is shown only when standard error is a terminal and the stage is large enough to take a
// noticeable time; otherwise it writes nothing at all, so redirected runs keep every byte of
// their output exactly as it would be without it. A ticker thread redraws the line a few times a
// second from an atomic counter, so the working code only stores numbers and never writes.
// The status is drawn where the cursor stands (after the progress text that standard output
// may have left on the same terminal line) between a saved and a restored cursor position, so
// clearing it leaves that text as it was. During a run of pairs the line starts with the run's
// place ("pair 12/56, 34 %, 8 s left |"), so one line tells both how far the run and the stage
// are.
#ifndef VELMOR_SUFFIX_ARRAY_PROGRESS_LINE_HPP
#define VELMOR_SUFFIX_ARRAY_PROGRESS_LINE_HPP

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace velmor {

class ProgressLine {
  public:
    // Stages with fewer units of work than this are too quick to be worth a line.
    static constexpr std::uint64_t kMinimumTotal = 1u << 20;

    // Starts showing " <stage>: <percent>% (<elapsed> s)" for a stage of total units of work.
    ProgressLine(std::string stage, std::uint64_t total);
    // Clears the line: the terminal is left as if it had never been there.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Units of work done so far; safe from any thread.
    void Set(std::uint64_t done) { m_done.store(done, std::memory_order_relaxed); }
    void Add(std::uint64_t delta) { m_done.fetch_add(delta, std::memory_order_relaxed); }
    // Sets the units done and redraws at once: for the few milestones of a stage, so each shows
    // however quickly the stage runs.
    void Reach(std::uint64_t done);
    // The counter itself, for code that reports through a plain atomic.
    std::atomic<std::uint64_t>& Counter() { return m_done; }

    bool Shown() const { return m_ticker.joinable(); }

    // Whether progress lines may be shown at all in this process (standard error is a terminal
    // and the run is not quiet).
    static bool Enabled();

  private:
    void Tick();
    void Draw();

    std::string m_stage;
    std::uint64_t m_total;
    std::atomic<std::uint64_t> m_done{0};
    std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_redraw = false;  // a milestone was reached since the last drawing
    bool m_drawn = false;   // the cursor position has been saved by a first drawing
    std::thread m_ticker;
};

}  // namespace velmor

#endif
