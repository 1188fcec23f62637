// A live progress line on standard error for the long stages of a run.
//
// It is shown only when standard error is a terminal and the run is not quiet, and only for
// stages large enough to take a noticeable time; otherwise it writes nothing at all, so redirected
// runs keep every byte of their output exactly as it would be without it. A ticker thread redraws
// the line a few times a second from the stage's work counter, so the working code only counts.
// The line is drawn where the cursor stands (after any log text on the same terminal line)
// between a saved and a restored cursor position, so clearing it leaves that text as it was.
//
// The run declares its stages up front with a weight each (its expected share of the run's
// time), so the line shows the whole run's place and time left before the stage under way:
// " 34 %, 8 s left | Indexing: 40% (1.2 s)".
#ifndef VELMOR_CONSOLE_PROGRESS_LINE_HPP
#define VELMOR_CONSOLE_PROGRESS_LINE_HPP

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "parallel/work_counter.hpp"

namespace velmor {

class RunProgress {
  public:
    // Stages with fewer units of work than this are too quick to be worth a line.
    static constexpr std::uint64_t kMinimumUnits = 1u << 20;

    // shown: whether anything may be drawn at all (Console::ProgressShown).
    explicit RunProgress(bool shown);
    // Clears the line of a stage still shown.
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // The run's stages, in order, and their weights (any unit; only the shares matter). A stage
    // begun without being declared counts for nothing in the run's place.
    void Declare(const std::vector<std::pair<std::string, double>>& stages);

    // One stage under way, from Begin until it is destroyed; its counter takes the units done.
    class Stage {
      public:
        ~Stage();
        Stage(const Stage&) = delete;
        Stage& operator=(const Stage&) = delete;
        WorkCounter& Counter() { return m_counter; }
        // The units of work of a stage begun before they were known; the stage is drawn from then
        // on when they are enough.
        void SetUnits(std::uint64_t units);

      private:
        friend class RunProgress;
        Stage(RunProgress& run, std::size_t index);
        RunProgress& m_run;
        std::size_t m_index;
        std::uint64_t m_units = 0;
        WorkCounter m_counter;
    };
    // Begins the declared stage `name` with `units` of work (0 for not known yet); the previous
    // stage must be over.
    std::unique_ptr<Stage> Begin(const std::string& name, std::uint64_t units);
    bool Shown() const { return m_shown; }

  private:
    void Tick();
    void Draw();  // with m_lock held
    void Show(Stage& stage, std::uint64_t units);
    void End(Stage& stage);
    // The run's place: the share of the declared weight behind it, the stage's part included.
    double RunFraction(const Stage& stage, double stageFraction) const;

    bool m_shown;
    std::vector<std::pair<std::string, double>> m_stages;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_stageStart;
    std::mutex m_lock;  // guards everything below
    std::condition_variable m_wake;
    Stage* m_current = nullptr;  // the stage drawn, null between stages
    bool m_drawn = false;        // the cursor position has been saved by the stage's first drawing
    bool m_redraw = false;       // a milestone was reached since the last drawing
    bool m_stop = false;
    std::thread m_ticker;
};

}  // namespace velmor

#endif
