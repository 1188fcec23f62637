// The process-wide pseudo-random generator of Velmor.
//
// Pivot choice in the suffix sorters and the sampling windows draw from this one state, in the
// order the program makes its calls, so a suffix array built during a sampling run shifts the
// windows drawn after it. It stands in for the C library's rand(): glibc's RAND_MAX is far above
// the 15-bit range (0..32767) that pivot scaling and window starts are defined on. The recurrence
// is the portable example generator given in the C standard.
#ifndef VELMOR_SUFFIX_ARRAY_RANDOM_SOURCE_HPP
#define VELMOR_SUFFIX_ARRAY_RANDOM_SOURCE_HPP

namespace velmor {

// Largest value random_draw() returns.
constexpr int random_max = 32767;

// Restarts the sequence from seed, like srand().
void random_seed(unsigned int seed);

// Next value of the sequence, in 0..random_max, like rand().
int random_draw();

}  // namespace velmor

#endif
