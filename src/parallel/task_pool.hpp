// A pool of threads working through tasks that may add further tasks, until none is left.
//
// Divide-and-conquer sorts hand their independent pieces over as tasks; the pool always starts
// the largest waiting task first, so the big pieces begin early and the small ones fill the end.
// What a task does must not depend on which thread runs it or when: the pool only decides where
// and in which order the tasks run.
#ifndef VELMOR_PARALLEL_TASK_POOL_HPP
#define VELMOR_PARALLEL_TASK_POOL_HPP

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <queue>
#include <vector>

namespace velmor {

class task_pool {
  public:
    using task = std::function<void(task_pool&)>;

    // A pool that runs on `threads` threads, the caller's included (at least one).
    explicit task_pool(unsigned threads);

    // Queues work; `size` (any measure of how much work it is) orders the waiting tasks, the
    // largest first. Safe to call from inside a running task.
    void add(std::uint64_t size, task work);

    // Runs every queued task and every task they add; returns when all have ended. The first
    // exception a task throws stops the start of further tasks and is thrown here once the
    // running ones have ended.
    void run();

  private:
    struct waiting {
        std::uint64_t size;   // the ordering measure given to add
        std::uint64_t order;  // arrival number, so equal sizes run first come, first served
        task work;
        bool operator<(const waiting& other) const {
            return size != other.size ? size < other.size : order > other.order;
        }
    };

    void work_until_done();

    unsigned m_threads;                      // threads run() uses
    std::mutex m_lock;                       // guards everything below
    std::condition_variable m_wake;          // a task was added, or the last one ended
    std::priority_queue<waiting> m_waiting;  // tasks not yet started
    std::uint64_t m_arrivals = 0;            // tasks added so far
    unsigned m_running = 0;                  // tasks started and not yet ended
    std::exception_ptr m_failure;            // first exception a task threw
};

}  // namespace velmor

#endif
