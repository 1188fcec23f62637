/*
 * Turns the place in a run into a short text with a percentage and, once some work is done, the
 * seconds left. BeginRun resets the shared state and starts the clock, BeginPair then moves the
 * place on, and RunText computes from what was last stored. One mutex guards all four calls, so a
 * text asked for on another thread never mixes two pairs' numbers.
 */
#include "console/run_progress.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace velmor {
namespace console {
namespace {

using Clock = std::chrono::steady_clock;

struct RunState {
    bool running = false;
    std::uint32_t pairs = 0;
    std::uint64_t totalWork = 0;
    std::uint32_t pair = 0;
    std::uint64_t workBefore = 0;
    std::uint64_t pairWork = 0;
    Clock::time_point start;
};

std::mutex lock;
RunState state;

}  // namespace

void BeginRun(std::uint32_t pairs, std::uint64_t totalWork) {
    std::lock_guard<std::mutex> hold(lock);
    state = RunState();
    state.running = true;
    state.pairs = pairs;
    state.totalWork = totalWork;
    state.start = Clock::now();
}

void BeginPair(std::uint32_t pair, std::uint64_t workBefore, std::uint64_t pairWork) {
    std::lock_guard<std::mutex> hold(lock);
    state.pair = pair;
    state.workBefore = workBefore;
    state.pairWork = pairWork;
}

void EndRun() {
    std::lock_guard<std::mutex> hold(lock);
    state = RunState();
}

std::string RunText(double stageDone) {
    std::lock_guard<std::mutex> hold(lock);
    // Zero pairs would make the unweighted share below divide by zero.
    if (!state.running || state.pairs == 0) return std::string();
    const double part = std::min(1.0, std::max(0.0, stageDone));
    // Without any work to weigh (files that cannot be measured) every pair counts the same.
    const double done =
        state.totalWork == 0
            ? (state.pair + part) / state.pairs
            : (static_cast<double>(state.workBefore) + part * static_cast<double>(state.pairWork)) /
                  static_cast<double>(state.totalWork);
    // With 20 units before, half of a 60-unit pair and 200 in total, this is 50 / 200 = 0.25;
    // after 10 s that gives 10 * 0.75 / 0.25 = 30 s left.
    const double fraction = std::min(1.0, done);
    char text[128];
    int length = std::snprintf(text, sizeof text, "pair %u/%u, %.0f %%", state.pair + 1,
                               state.pairs, 100.0 * fraction);
    // At fraction 0 the estimate would not be finite, so it is left out.
    if (fraction > 0.0 && length > 0) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - state.start).count();
        const double left = elapsed * (1.0 - fraction) / fraction;
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                      ", %.0f s left", left);
    }
    return text;
}

}  // namespace console
}  // namespace velmor
