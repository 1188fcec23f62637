// Bootstrap replicates: Poisson(1) block weights keyed on their coordinates alone, the same
// bytes whatever the threads, and a spread that matches the estimate's error.
#include "models/bootstrap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "models/distance_estimate.hpp"
#include "planted_pair.hpp"
#include "test_seed.hpp"

namespace {

TEST(Bootstrap, WeightsArePoissonOne) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    constexpr int kDraws = 200000;
    double sum = 0, squares = 0, zeros = 0;
    for (int k = 0; k < kDraws; ++k) {
        const double w = models::BlockWeight(seed, k % 7, k / 7, k % 13);
        sum += w;
        squares += w * w;
        zeros += w == 0;
    }
    const double mean = sum / kDraws;
    EXPECT_NEAR(mean, 1, 0.01);
    EXPECT_NEAR(squares / kDraws - mean * mean, 1, 0.02);
    EXPECT_NEAR(zeros / kDraws, std::exp(-1.0), 0.005);
    // Every coordinate of the key moves the weight.
    int same = 0;
    for (std::uint32_t b = 0; b < 1000; ++b) {
        const std::uint32_t w = models::BlockWeight(seed, 3, b, 5);
        same += w == models::BlockWeight(seed + 1, 3, b, 5) &&
                w == models::BlockWeight(seed, 4, b, 5) &&
                w == models::BlockWeight(seed, 3, b + 1000, 5) &&
                w == models::BlockWeight(seed, 3, b, 6);
    }
    EXPECT_LT(same, 100);
}

TEST(Bootstrap, ReplicatesAreTheSameOnAnyThreadsAndSpreadAsTheError) {
    const std::uint32_t seed = velmor_test::test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VELMOR_TEST_SEED replays it)");
    std::mt19937 rng(seed);
    const std::string a = models_test::RandomDna(rng, 30000);
    std::string b = a;
    models_test::Substitute(rng, b, 0.05);
    const models::DirectionTally ab = models_test::CPlantedPair(a, b).Tally();
    const models::DirectionTally ba = models_test::CPlantedPair(b, a).Tally();
    constexpr std::uint32_t kReplicates = 200;
    std::vector<models::Replicate> alone(kReplicates), threaded(kReplicates);
    for (std::uint32_t r = 0; r < kReplicates; ++r)
        alone[r] = models::ReplicateOf(ab, 2, ba, 5, seed, r);
    std::vector<std::thread> workers;
    for (std::uint32_t t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (std::uint32_t r = kReplicates; r-- > 0;)
                if (r % 4 == t) threaded[r] = models::ReplicateOf(ab, 2, ba, 5, seed, r);
        });
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(std::memcmp(alone.data(), threaded.data(), sizeof(models::Replicate) * kReplicates),
              0);

    const models::Estimate e = models::SymmetricEstimate(ab, ba);
    double mean = 0, squares = 0;
    for (const models::Replicate& r : alone) {
        mean += r.jc / kReplicates;
        squares += r.jc * r.jc / kReplicates;
    }
    const double spread = std::sqrt(squares - mean * mean);
    EXPECT_NEAR(mean, e.jc, 3 * e.jcSe);
    // The two directions' blocks are reweighted independently, so the spread is at least the
    // error of one direction over the square root of two, and about that error at most.
    EXPECT_GT(spread, 0.5 * e.jcSe);
    EXPECT_LT(spread, 1.5 * e.jcSe);
}

}  // namespace
