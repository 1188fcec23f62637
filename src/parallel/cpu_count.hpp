// How many CPUs this process may run on, and how many threads its parallel work uses.
//
// The count comes from the affinity mask, so taskset and cgroup cpusets limit it. A process-wide
// limit set once (from a command-line option, or by a test) overrides it for every parallel
// stage that asks.
#ifndef VELMOR_PARALLEL_CPU_COUNT_HPP
#define VELMOR_PARALLEL_CPU_COUNT_HPP

// Number of CPUs in this process's affinity mask; 1 when the mask cannot be read.
unsigned AllowedCpuCount();

namespace velmor {

// Sets the number of threads parallel stages use: 0 (the default) means every CPU of the
// affinity mask; any other value is used as given. Call it while no parallel stage runs.
void set_thread_limit(unsigned threads);

// The number of threads a parallel stage should use now: the limit when set, else
// AllowedCpuCount(). Never 0.
unsigned thread_count();

}  // namespace velmor

#endif
