// How many threads a parallel stage may use.
//
// A run decides its thread count once (--threads, bounded by the affinity mask that taskset or a
// cgroup cpuset sets) and passes it to every parallel stage; library calls made without a count
// use every CPU of the mask. Results never depend on the count: every parallel stage combines its
// parts in a fixed order.
#ifndef VELMOR_PARALLEL_THREAD_CAP_HPP
#define VELMOR_PARALLEL_THREAD_CAP_HPP

namespace velmor {

// Number of CPUs in this process's affinity mask; 1 when the mask cannot be read.
unsigned AllowedCpuCount();

// The threads a run that asks for `asked` uses: every CPU of the mask for 0, never more than the
// mask allows, at least 1.
unsigned ThreadsFor(unsigned asked);

}  // namespace velmor

#endif
