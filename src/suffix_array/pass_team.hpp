// A team of threads for the induce passes, which alternate short parallel steps with short steps
// of one thread hundreds of times per pass: a velmor::parallel_for per step costs far more than
// the step (waking the helpers takes a few hundred microseconds). The team is woken once per pass
// through velmor::run_with_helpers; between steps its helpers wait spinning, and every step's parts
// are claimed one at a time, so however many helpers join (none, even) every part runs once.
#ifndef VELMOR_SUFFIX_ARRAY_PASS_TEAM_HPP
#define VELMOR_SUFFIX_ARRAY_PASS_TEAM_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

namespace induced_sort_detail {

class pass_team {
  public:
    // Runs lead(team) on the calling thread while up to threads - 1 helpers join the steps it
    // starts; returns when lead has returned and every helper has left. lead's exception, or the
    // first one thrown by a step, is passed on.
    static void run(unsigned threads, const std::function<void(pass_team&)>& lead);

    // Runs work(k) for k in [0, count) on the team; returns when every call has ended. Called by
    // lead only; count below 2^16.
    void step(std::size_t count, const std::function<void(std::size_t)>& work);

    // The same in two halves: start announces the step to the helpers and returns at once, so
    // that lead can do other work meanwhile; finish joins the step and waits for its end. work
    // must live until finish returns.
    void start(std::size_t count, const std::function<void(std::size_t)>& work);
    void finish();

  private:
    pass_team() = default;
    void help();
    // Claims and runs parts of the step numbered `number` until none is left.
    void work_on(std::uint64_t number);

    // The step's number (high 32 bits), its part count (next 16) and its next unclaimed part
    // (low 16): a claim tests and takes a part of one step in one exchange.
    std::atomic<std::uint64_t> m_next{0};
    std::atomic<std::size_t> m_done{0};  // parts of the current step that have ended
    std::atomic<bool> m_finished{false};
    const std::function<void(std::size_t)>* m_work = nullptr;  // the current step
    std::mutex m_failure_lock;
    std::exception_ptr m_failure;  // first exception a part threw
};

}  // namespace induced_sort_detail

#endif
