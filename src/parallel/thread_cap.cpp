#include "parallel/thread_cap.hpp"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace velmor {

unsigned AllowedCpuCount() {
    // The mask may be wider than the default cpu_set_t on very large machines: grow until the
    // kernel accepts it.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) return 1;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const bool read = sched_getaffinity(0, size, set) == 0;
        const int count = read ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (read) return count > 0 ? static_cast<unsigned>(count) : 1;
        if (errno != EINVAL) return 1;
    }
    return 1;
}

unsigned ThreadsFor(unsigned asked) {
    const unsigned allowed = AllowedCpuCount();
    return asked == 0 ? allowed : std::min(asked, allowed);
}

}  // namespace velmor
