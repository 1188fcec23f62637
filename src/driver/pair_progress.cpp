#include "driver/pair_progress.hpp"

#include "console/run_progress.hpp"
#include "engine/array_file_checks.hpp"
#include "suffix_array/progress_line.hpp"

CPairProgress::CPairProgress(const std::vector<std::string>& files) {
    m_shown = velmor::ProgressLine::Enabled();
    if (!m_shown) return;
    m_count = files.size();
    m_before.push_back(0);
    for (const std::string& file : files) {
        const auto size = static_cast<std::uint64_t>(StampOfName(file).size);
        m_sizes.push_back(size);
        m_before.push_back(m_before.back() + size);
    }
    // Pair (a, b) weighs size a + size b, the diagonal nothing: each file counts in 2(n - 1)
    // pairs.
    const std::uint64_t total = m_count < 2 ? 0 : 2 * (m_count - 1) * m_before.back();
    velmor::console::BeginRun(static_cast<std::uint32_t>(m_count * m_count), total);
}

CPairProgress::~CPairProgress() {
    if (m_shown) velmor::console::EndRun();
}

void CPairProgress::Enter(std::int32_t i, std::int32_t j) {
    if (!m_shown) return;
    const auto a = static_cast<std::uint64_t>(i);
    const auto b = static_cast<std::uint64_t>(j);
    const std::uint64_t all = m_before.back();
    // Rows before row a: each row r weighs (n - 1) size r + (all - size r). A single file has
    // no pair of two.
    std::uint64_t before = m_count < 2 ? 0 : (m_count - 2) * m_before[a] + a * all;
    // Columns before b in row a, the diagonal left out.
    const std::uint64_t columns = a < b ? b - 1 : b;
    before += columns * m_sizes[a] + m_before[b] - (a < b ? m_sizes[a] : 0);
    const std::uint64_t work = a == b ? 0 : m_sizes[a] + m_sizes[b];
    velmor::console::BeginPair(static_cast<std::uint32_t>(a * m_count + b), before, work);
}
