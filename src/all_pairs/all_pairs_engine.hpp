// The all-pairs engine: every ordered pair of a list of texts measured at once, on all CPUs.
//
// The texts are joined into generalized suffix arrays (one for the whole list when it fits the
// memory budget, otherwise one per pair of groups of texts, see block_plan.hpp), and one sweep
// over each gives the match length at every position of every text against every column. Cell
// (a, b) has text a as A (its positions measured) and column b as B. Diagonal cells are not
// measured. Results never depend on the budget or the thread count.
#ifndef VELMOR_ALL_PAIRS_ALL_PAIRS_ENGINE_HPP
#define VELMOR_ALL_PAIRS_ALL_PAIRS_ENGINE_HPP

#include <cstdint>
#include <functional>
#include <vector>

#include "all_pairs/block_plan.hpp"
#include "all_pairs/columns.hpp"

namespace all_pairs {

// Sum of the match lengths over all positions of A, for every cell: result[a * N + b]; 0 on
// the diagonal. Throws MemoryBudgetError before allocating when the budget cannot be met.
std::vector<std::uint64_t> OverlapTotals(const std::vector<Column>& columns,
                                         const Settings& settings);

// Calls visit(a, b, lengths) once for every cell off the diagonal, with the match length at
// every position of text a against column b; lengths lasts for the call only. Calls for
// different cells may run at the same time on different threads, in any order. Throws as
// OverlapTotals; an exception thrown by visit ends the work and is passed on.
void ForEachMatchLengths(
    const std::vector<Column>& columns, const Settings& settings,
    const std::function<void(std::uint32_t, std::uint32_t, const MatchLengths&)>& visit);

// Calls visit(a, b, total, samples) once for every cell off the diagonal, with the cell's
// OverlapTotals total and the matches of text a against column b at the positions the rule
// samples, in the order of their positions; samples last for the call only. Calls run as those
// of ForEachMatchLengths; throws as it does.
void ForEachPairSamples(const std::vector<Column>& columns, const Settings& settings,
                        const SampleRule& rule,
                        const std::function<void(std::uint32_t, std::uint32_t, std::uint64_t,
                                                 const std::vector<MatchSample>&)>& visit);

// Units of work of OverlapTotals (output kTotals), ForEachMatchLengths (kLengths) or
// ForEachPairSamples (kSamples), for
// settings.progress: the building of each index and the sweeps over it. Throws as they do.
std::uint64_t ProgressTotal(const std::vector<Column>& columns, const Settings& settings,
                            Output output);

// The thread count settings stand for: every CPU of the affinity mask when 0.
unsigned ThreadsOf(const Settings& settings);

}  // namespace all_pairs

#endif
