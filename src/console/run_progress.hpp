// The whole run's place, which the live progress line shows before the stage under way:
// "pair 12/56, 34 %, 8 s left". The driver states the pairs and their shares of the work; the
// progress line of a long stage asks for the text each time it redraws, from its own thread.
#ifndef VELMOR_CONSOLE_RUN_PROGRESS_HPP
#define VELMOR_CONSOLE_RUN_PROGRESS_HPP

#include <cstdint>
#include <string>

namespace velmor {
namespace console {

// A run of pairs pairs and totalWork units of work (any unit; only the shares matter) begins.
void BeginRun(std::uint32_t pairs, std::uint64_t totalWork);
// Pair number pair (0-based) begins, after workBefore units, and holds pairWork units.
void BeginPair(std::uint32_t pair, std::uint64_t workBefore, std::uint64_t pairWork);
// The run is over: no run text any more.
void EndRun();

// "pair 12/56, 34 %, 8 s left" for the current pair, stageDone being the part (0 to 1) of the
// pair done by the stage that asks; empty when no run is under way.
std::string RunText(double stageDone);

}  // namespace console
}  // namespace velmor

#endif
