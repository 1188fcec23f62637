// Splitting a run into blocks of texts that fit a memory budget.
//
// Any index that holds A and B gives the (A, B) cell exactly, so the texts are split into k
// groups in list order and one index is built per pair of groups (k(k+1)/2 indexes): a group
// with itself gives the cells within it, two groups the cells between them. k is the smallest
// that lets the two largest groups share one index within the budget and within the suffix
// array's text-length limit.
#ifndef VELMOR_ALL_PAIRS_BLOCK_PLAN_HPP
#define VELMOR_ALL_PAIRS_BLOCK_PLAN_HPP

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "all_pairs/columns.hpp"

namespace all_pairs {

// Even the two largest texts alone cannot share an index within the budget.
class MemoryBudgetError : public std::runtime_error {
  public:
    MemoryBudgetError(std::uint64_t needed, std::uint64_t budget);
    std::uint64_t Needed() const { return m_needed; }  // bytes the smallest block needs
    std::uint64_t Budget() const { return m_budget; }  // bytes allowed

  private:
    std::uint64_t m_needed;
    std::uint64_t m_budget;
};

// What a block's work keeps: totals only, the match lengths at every position, or totals and
// the matches at sampled positions.
enum class Output { kTotals, kLengths, kSamples };

// Bytes a sweep of ForEachPairSamples keeps per position of its row texts and lane: a 4-byte
// slot for every sampled position, at a step of 4 or more.
constexpr std::uint64_t kSampleBytesPerPosition = 1;

// Bytes used at most by one index over a joined text of n bytes and its sweeps (rows measured
// texts, their positions at most n), with one lane when lengths are kept per position.
// wideIds as Settings::wideTextIds.
std::uint64_t BlockBytes(std::uint64_t n, std::uint32_t rows, Output output, unsigned threads,
                         bool wideIds = false);

// Groups of list positions, in list order, covering 0 .. columns.size() - 1. Throws
// MemoryBudgetError when no split fits.
std::vector<std::vector<std::uint32_t>> PlanGroups(const std::vector<Column>& columns,
                                                   std::uint64_t budget, Output output,
                                                   unsigned threads, bool wideIds = false);

}  // namespace all_pairs

#endif
