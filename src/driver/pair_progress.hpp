// Tells the live progress line where a run over all ordered pairs stands. Each pair is weighed
// by the sizes of its two files (what it reads, cleans, sorts and matches grows with them), so
// the run's percentage and time left move evenly over pairs of very different sizes.
#ifndef VELMOR_DRIVER_PAIR_PROGRESS_HPP
#define VELMOR_DRIVER_PAIR_PROGRESS_HPP

#include <cstdint>
#include <string>
#include <vector>

class CPairProgress {
  public:
    // A run over every ordered pair of files, the diagonal included, row by row. Measures the
    // files only when a progress line can be shown at all.
    explicit CPairProgress(const std::vector<std::string>& files);
    ~CPairProgress();
    CPairProgress(const CPairProgress&) = delete;
    CPairProgress& operator=(const CPairProgress&) = delete;

    // Pair (i, j) begins.
    void Enter(std::int32_t i, std::int32_t j);

  private:
    bool m_shown = false;
    std::uint64_t m_count = 0;            // number of files
    std::vector<std::uint64_t> m_sizes;   // size of each file, 0 when it cannot be found
    std::vector<std::uint64_t> m_before;  // m_before[k]: sizes of the files before file k
};

#endif
