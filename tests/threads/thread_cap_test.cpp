// The process-wide thread cap: 0 is every CPU of the affinity mask, and no cap exceeds the mask.
#include "threads/thread_cap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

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

TEST(ThreadCap, ShareNarrowsTheCapOnItsThreadOnly) {
    const unsigned mask = velmor::AllowedCpuCount();
    velmor::SetThreadCap(0);
    {
        const velmor::ScopedThreadShare outer(std::max(1u, mask / 2));
        EXPECT_EQ(velmor::ThreadCap(), std::max(1u, mask / 2));
        {
            const velmor::ScopedThreadShare inner(0);
            EXPECT_EQ(velmor::ThreadCap(), 1u);
        }
        {
            const velmor::ScopedThreadShare wider(mask + 1);
            EXPECT_EQ(velmor::ThreadCap(), std::max(1u, mask / 2));
        }
        unsigned elsewhere = 0;
        std::thread([&] { elsewhere = velmor::ThreadCap(); }).join();
        EXPECT_EQ(elsewhere, mask);
    }
    EXPECT_EQ(velmor::ThreadCap(), mask);
}

}  // namespace
