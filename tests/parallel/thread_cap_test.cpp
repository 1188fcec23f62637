// The thread count of a run: 0 is every CPU of the affinity mask, and no count exceeds the mask.
#include "parallel/thread_cap.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ThreadCap, AskedCountBoundedByTheMask) {
    const unsigned mask = velmor::AllowedCpuCount();
    ASSERT_GE(mask, 1u);
    const struct {
        unsigned asked;
        unsigned expected;
    } cases[] = {{0, mask},    {1, 1},           {2, std::min(2u, mask)},
                 {mask, mask}, {mask + 1, mask}, {1000000, mask}};
    for (const auto& c : cases) EXPECT_EQ(velmor::ThreadsFor(c.asked), c.expected) << c.asked;
}

}  // namespace
