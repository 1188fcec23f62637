// Steps of a pass on a team of waiting threads; see pass_team.hpp.
#include "suffix_array/pass_team.hpp"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "parallel/helper_threads.hpp"

namespace induced_sort_detail {
namespace {

constexpr std::size_t part_limit = std::size_t{1} << 16;

// Waits until ready() holds: spinning at first, then giving the CPU away, then sleeping briefly,
// so that a helper waiting through a long step of one thread costs the machine little.
template <class Ready>
void wait_until(Ready ready) {
    for (unsigned round = 0; !ready(); ++round) {
        if (round < 2000) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else if (round < 4000) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
}

}  // namespace

void pass_team::run(unsigned threads, const std::function<void(pass_team&)>& lead) {
    pass_team team;
    if (threads <= 1) {
        lead(team);
        return;
    }
    const std::thread::id leader = std::this_thread::get_id();
    std::exception_ptr lead_failure;
    velmor::run_with_helpers(threads - 1, [&] {
        if (std::this_thread::get_id() != leader) {
            team.help();
            return;
        }
        try {
            lead(team);
        } catch (...) {
            lead_failure = std::current_exception();
        }
        team.m_finished.store(true, std::memory_order_release);
    });
    if (lead_failure) std::rethrow_exception(lead_failure);
}

void pass_team::step(std::size_t count, const std::function<void(std::size_t)>& work) {
    start(count, work);
    finish();
}

void pass_team::start(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count >= part_limit) throw std::length_error("pass_team: too many parts in one step");
    const std::uint64_t number = (m_next.load(std::memory_order_relaxed) >> 32) + 1;
    // No part of the previous step is running: nobody reads these until the step is announced.
    m_work = &work;
    m_done.store(0, std::memory_order_relaxed);
    m_next.store(number << 32 | std::uint64_t{count} << 16, std::memory_order_release);
}

void pass_team::finish() {
    const std::uint64_t next = m_next.load(std::memory_order_relaxed);
    const std::size_t count = static_cast<std::size_t>(next >> 16 & 0xffff);
    work_on(next >> 32);
    wait_until([&] { return m_done.load(std::memory_order_acquire) == count; });
    if (m_failure) {
        std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
}

void pass_team::work_on(std::uint64_t number) {
    for (;;) {
        std::uint64_t next = m_next.load(std::memory_order_acquire);
        // A part is claimed only from the step this thread came for and only while one is left;
        // the lead starts no other step before every claimed part has ended, so m_work holds.
        do {
            if (next >> 32 != number || (next & 0xffff) >= (next >> 16 & 0xffff)) return;
        } while (!m_next.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel));
        const std::size_t part = static_cast<std::size_t>(next & 0xffff);
        try {
            (*m_work)(part);
        } catch (...) {
            std::lock_guard<std::mutex> hold(m_failure_lock);
            if (!m_failure) m_failure = std::current_exception();
        }
        m_done.fetch_add(1, std::memory_order_acq_rel);
    }
}

void pass_team::help() {
    std::uint64_t seen = 0;  // the last step joined
    for (;;) {
        std::uint64_t number = 0;
        wait_until([&] {
            number = m_next.load(std::memory_order_acquire) >> 32;
            return number != seen || m_finished.load(std::memory_order_acquire);
        });
        if (number == seen) return;  // finished
        seen = number;
        work_on(number);
    }
}

}  // namespace induced_sort_detail
