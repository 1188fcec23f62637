// The process-wide thread cap: 0 is every CPU of the affinity mask, and no cap exceeds the mask.
#include "threads/thread_cap.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ThreadCap, AskedCountBoundedByTheMask) {
    const unsigned mask = velmor::AllowedCpuCount();
    ASSERT_GE(mask, 1u);
    const struct {
        unsigned asked;
        unsigned expected;
    } cases[] = {{0, mask},    {1, 1},           {2, std::min(2u, mask)},
                 {mask, mask}, {mask + 1, mask}, {1000000, mask}};
    for (const auto& c : cases) {
        velmor::SetThreadCap(c.asked);
        EXPECT_EQ(velmor::ThreadCap(), c.expected) << c.asked;
    }
    velmor::SetThreadCap(0);
}

}  // namespace
