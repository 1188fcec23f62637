// Units of work a long stage has done, advanced by the stage from any thread and read by
// whatever shows its progress, so that the code doing the work knows nothing of how it is shown.
#ifndef VELMOR_PARALLEL_WORK_COUNTER_HPP
#define VELMOR_PARALLEL_WORK_COUNTER_HPP

#include <atomic>
#include <cstdint>
#include <functional>

namespace velmor {

class WorkCounter {
  public:
    void Add(std::uint64_t units) { m_done.fetch_add(units, std::memory_order_relaxed); }
    // Adds the units of one of a stage's few milestones and tells the watcher at once, so each
    // milestone shows however quickly the stage runs.
    void AddMilestone(std::uint64_t units) {
        Add(units);
        if (m_onMilestone) m_onMilestone();
    }
    std::uint64_t Done() const { return m_done.load(std::memory_order_relaxed); }
    // Set by the watcher before the stage starts.
    void OnMilestone(std::function<void()> call) { m_onMilestone = std::move(call); }

  private:
    std::atomic<std::uint64_t> m_done{0};
    std::function<void()> m_onMilestone;
};

}  // namespace velmor

#endif
