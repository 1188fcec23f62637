// The memory a run may use: --memory when given, otherwise what the machine has free or what
// the process's control group allows, whichever is lower.
#ifndef VELMOR_DRIVER_MEMORY_BUDGET_HPP
#define VELMOR_DRIVER_MEMORY_BUDGET_HPP

#include <cstdint>

// MemAvailable of /proc/meminfo, lowered to the cgroup limit when one is set; all of memory as
// far as the process can tell when neither can be read.
std::uint64_t DefaultMemoryBudget();

#endif
