// How many more files the process may hold open, within its limit of open files, beside what
// everything else of a run keeps: texts prepared ahead and files staged for a rename hold their
// temporaries open until then.
#ifndef VELMOR_DERIVED_FILES_OPEN_LIMIT_HPP
#define VELMOR_DERIVED_FILES_OPEN_LIMIT_HPP

#include <cstdint>

namespace velmor {

// Descriptors left to everything else: the loop, the workers' reading, the outputs.
constexpr std::uint64_t kOtherDescriptors = 128;

// The soft limit of open files less kOtherDescriptors (0 when that is all of it); the largest
// count when there is no limit (or it cannot be read).
std::uint64_t SpareDescriptors();

}  // namespace velmor

#endif
