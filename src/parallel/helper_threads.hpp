// Threads kept for the whole process to help parallel stages, so that a short stage does not
// pay for starting and ending its threads (about half a millisecond for a dozen, which a run of
// small texts pays at every one of its many stages).
#ifndef VELMOR_PARALLEL_HELPER_THREADS_HPP
#define VELMOR_PARALLEL_HELPER_THREADS_HPP

#include <functional>

namespace velmor {

// Runs body on the calling thread and, at the same time, on up to `helpers` kept threads;
// returns when every run has ended. body must do its share of some common work until none is
// left, whatever the number of threads that run it: a helper that cannot be had (the system
// refuses another thread) simply does not run it. Idle helpers are reused, more are started
// when none is idle, so calls from several threads at once are served alike. Helpers take no
// signals: those are left to the threads the program started itself. The first exception thrown
// by any run is passed on.
void run_with_helpers(unsigned helpers, const std::function<void()>& body);

}  // namespace velmor

#endif
