// Hand-made cases that the scorer's readers, splits, Robinson-Foulds distances, tree lengths
// and matrix errors must get right, and the simulator's transition matrices; tree_score runs
// them before the benchmarks trust it.
#ifndef VELMOR_BENCH_SIM_SCORE_SELF_CHECK_HPP
#define VELMOR_BENCH_SIM_SCORE_SELF_CHECK_HPP

namespace sim {

// Prints each failing case; returns the number of failures.
int RunScoreSelfCheck();

}  // namespace sim

#endif
