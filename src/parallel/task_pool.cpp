/*
 * Threads share one priority queue under one lock: each takes the top task, runs it with the lock
 * released, then records how it ended. Work is over only when the queue is empty and nothing is
 * running, since a running task may still add more. The first failure ends this early and is
 * rethrown to the caller of run.
 */
#include "parallel/task_pool.hpp"

#include <algorithm>
#include <utility>

#include "parallel/helper_threads.hpp"

namespace velmor {

task_pool::task_pool(unsigned threads) : m_threads(std::max(1u, threads)) {}

void task_pool::add(std::uint64_t size, task work) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_waiting.push({size, m_arrivals++, std::move(work)});
    }
    m_wake.notify_one();
}

void task_pool::work_until_done() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [this] { return !m_waiting.empty() || m_running == 0 || m_failure; });
        if (m_failure || m_waiting.empty()) break;
        // top() is const, so the cast allows a move; pop compares only size and order, which stay
        // intact.
        task work = std::move(const_cast<waiting&>(m_waiting.top()).work);
        m_waiting.pop();
        ++m_running;
        hold.unlock();
        std::exception_ptr failure;
        try {
            work(*this);
        } catch (...) {
            failure = std::current_exception();
        }
        hold.lock();
        --m_running;
        if (failure && !m_failure) m_failure = failure;
        if (m_running == 0 || m_failure) m_wake.notify_all();
    }
    // Once a task has failed the others only wait for the running ones to end.
    m_wake.wait(hold, [this] { return m_running == 0; });
    m_wake.notify_all();
}

void task_pool::run() {
    // Without another thread the tasks still all run, only on fewer threads.
    run_with_helpers(m_threads - 1, [this] { work_until_done(); });
    while (!m_waiting.empty()) m_waiting.pop();
    if (m_failure) {
        std::exception_ptr failure = m_failure;
        // Cleared before the throw, so a later run does not start out as failed.
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
}

}  // namespace velmor
