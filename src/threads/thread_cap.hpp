// How many threads any parallel stage of this process may use.
//
// One cap for the whole process, so that --threads bounds matching, suffix sorting and whatever
// else runs in parallel alike, and the affinity mask (taskset, cgroup cpusets) bounds the cap.
// Results never depend on it: every parallel stage combines its parts in a fixed order.
#ifndef VELMOR_THREADS_THREAD_CAP_HPP
#define VELMOR_THREADS_THREAD_CAP_HPP

namespace velmor {

// Number of CPUs in this process's affinity mask; 1 when the mask cannot be read.
unsigned AllowedCpuCount();

// Sets the cap asked for: 0 means every CPU of the affinity mask.
void SetThreadCap(unsigned threads);

// Threads a parallel stage may use: the cap asked for, never more than the affinity mask
// allows, and every CPU of the mask when no cap was asked for. At least 1.
unsigned ThreadCap();

}  // namespace velmor

#endif
