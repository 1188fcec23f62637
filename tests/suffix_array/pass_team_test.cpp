// The team of the induce passes: every part of every step runs exactly once, in steps that follow
// each other closely, whatever the number of threads, and a part's exception reaches the lead.
#include "suffix_array/pass_team.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

using induced_sort_detail::pass_team;

TEST(PassTeam, EveryPartOfEveryStepRunsOnce) {
    for (const unsigned threads : {1u, 2u, 8u}) {
        pass_team::run(threads, [&](pass_team& team) {
            for (std::size_t step = 0; step < 2000; ++step) {
                const std::size_t count = step % 7;  // empty steps too
                std::vector<std::atomic<int>> runs(count);
                team.step(count, [&](std::size_t k) { runs[k].fetch_add(1); });
                for (std::size_t k = 0; k < count; ++k)
                    ASSERT_EQ(runs[k].load(), 1) << threads << " threads, step " << step;
            }
        });
    }
}

TEST(PassTeam, AFailingPartReachesTheLead) {
    EXPECT_THROW(pass_team::run(4,
                                [](pass_team& team) {
                                    team.step(5, [](std::size_t k) {
                                        if (k == 3) throw std::runtime_error("part 3");
                                    });
                                }),
                 std::runtime_error);
}

}  // namespace
