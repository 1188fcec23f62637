#include "all_pairs/block_plan.hpp"

#include <algorithm>
#include <string>

#include "all_pairs/generalized_index.hpp"
#include "all_pairs/lcp_sweep.hpp"
#include "suffix_array/sa_index.hpp"

namespace all_pairs {
namespace {

// Room for what the estimates leave out: the program itself (code, libraries) and small tables,
// about 5 MB measured, and per thread what the deepest work of a stage leaves of its stack
// (threads are kept between stages).
constexpr std::uint64_t kSlack = std::uint64_t{8} << 20;
constexpr std::uint64_t kStackPerThread = std::uint64_t{1} << 20;

std::uint64_t Joined(const Column& column) {
    return std::uint64_t{column.text.size} + 1 +
           (column.hasSecond ? std::uint64_t{column.second.size} + 1 : 0);
}

struct Group {
    std::vector<std::uint32_t> members;
    std::uint64_t joined = 0;
};

std::vector<Group> Pack(const std::vector<Column>& columns, std::uint64_t capacity) {
    std::vector<Group> groups;
    for (std::uint32_t k = 0; k < columns.size(); ++k) {
        const std::uint64_t size = Joined(columns[k]);
        if (groups.empty() || groups.back().joined + size > capacity) groups.emplace_back();
        groups.back().members.push_back(k);
        groups.back().joined += size;
    }
    return groups;
}

}  // namespace

MemoryBudgetError::MemoryBudgetError(std::uint64_t needed, std::uint64_t budget)
    : std::runtime_error("memory budget of " + std::to_string(budget) + " bytes is below the " +
                         std::to_string(needed) + " bytes the smallest block needs"),
      m_needed(needed),
      m_budget(budget) {}

std::uint64_t BlockBytes(std::uint64_t n, std::uint32_t rows, Output output, unsigned threads,
                         bool wideIds) {
    // Lengths are written at each row's position, and samples taken by it, which the suffix
    // array gives; both keep their output for as many lanes as the budget leaves room for, at
    // least one.
    const bool positions = output != Output::kTotals;
    const std::uint32_t lanes = positions ? 1 : std::min(rows, kMaxLanes);
    const std::uint64_t kept = output == Output::kLengths   ? n * sizeof(std::uint32_t)
                               : output == Output::kSamples ? n * kSampleBytesPerPosition
                                                            : 0;
    const std::uint64_t sweeping = CGeneralizedIndex::HeldBytes(n, rows, positions, wideIds) +
                                   SweepBytes(n, lanes, rows, threads) + kept;
    return std::max(CGeneralizedIndex::PeakBytes(n, rows, positions, wideIds), sweeping) + kSlack +
           threads * kStackPerThread;
}

std::vector<std::vector<std::uint32_t>> PlanGroups(const std::vector<Column>& columns,
                                                   std::uint64_t budget, Output output,
                                                   unsigned threads, bool wideIds) {
    std::uint64_t total = 0;
    for (const Column& column : columns) total += Joined(column);
    // The two largest groups decide: the cost grows with the joined length and the rows.
    auto largestPair = [&](const std::vector<Group>& groups, std::uint64_t& joined,
                           std::uint32_t& rows) {
        std::vector<const Group*> order;
        for (const Group& g : groups) order.push_back(&g);
        std::sort(order.begin(), order.end(),
                  [](const Group* x, const Group* y) { return x->joined > y->joined; });
        joined = 0;
        rows = 0;
        for (std::size_t k = 0; k < std::min<std::size_t>(2, order.size()); ++k) {
            joined += order[k]->joined;
            rows += static_cast<std::uint32_t>(order[k]->members.size());
        }
    };
    std::uint64_t needed = 0;
    const std::uint64_t most = std::max<std::uint64_t>(1, columns.size());
    // k = most + 1 stands for a group per text (capacity 0), whatever the sizes.
    for (std::uint64_t k = 1; k <= most + 1; ++k) {
        const std::vector<Group> groups = Pack(columns, k > most ? 0 : (total + k - 1) / k);
        std::uint64_t joined = 0;
        std::uint32_t rows = 0;
        largestPair(groups, joined, rows);
        needed = BlockBytes(joined, rows, output, threads, wideIds);
        if (needed <= budget && joined <= longest_text) {
            std::vector<std::vector<std::uint32_t>> plan;
            for (const Group& g : groups) plan.push_back(g.members);
            return plan;
        }
        if (groups.size() == columns.size()) break;
    }
    throw MemoryBudgetError(needed, budget);
}

}  // namespace all_pairs
