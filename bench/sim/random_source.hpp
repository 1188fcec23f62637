// The random numbers of the simulator, drawn by code of our own on top of the raw output of
// std::mt19937_64: the standard library's distributions differ between implementations, and a
// simulated set must be the same bytes for the same seed wherever it is made.
#ifndef VELMOR_BENCH_SIM_RANDOM_SOURCE_HPP
#define VELMOR_BENCH_SIM_RANDOM_SOURCE_HPP

#include <cmath>
#include <cstdint>
#include <random>

namespace sim {

class RandomSource {
  public:
    explicit RandomSource(std::uint64_t seed) : m_engine(seed) {}

    std::uint64_t Bits() { return m_engine(); }

    // Uniform in [0, 1), 53 bits.
    double Uniform() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }

    // Uniform in (0, 1]: safe under a logarithm.
    double UniformOpen() { return 1.0 - Uniform(); }

    // Uniform integer in [0, n), n > 0 (rejection keeps it unbiased).
    std::uint64_t Below(std::uint64_t n) {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
        std::uint64_t x;
        do {
            x = m_engine();
        } while (x >= limit);
        return x % n;
    }

    // Exponential of mean 1.
    double Exponential() { return -std::log(UniformOpen()); }

    // Standard normal (Box-Muller; one value of each pair is used).
    double Normal() {
        const double radius = std::sqrt(-2.0 * std::log(UniformOpen()));
        return radius * std::cos(6.283185307179586 * Uniform());
    }

    // Gamma of the given shape and scale 1 (Marsaglia and Tsang; shape < 1 by the boost
    // x * U^(1/shape)).
    double Gamma(double shape) {
        if (shape < 1.0) return Gamma(shape + 1.0) * std::pow(UniformOpen(), 1.0 / shape);
        const double d = shape - 1.0 / 3.0;
        const double c = 1.0 / std::sqrt(9.0 * d);
        for (;;) {
            double x, v;
            do {
                x = Normal();
                v = 1.0 + c * x;
            } while (v <= 0.0);
            v = v * v * v;
            const double u = UniformOpen();
            if (std::log(u) < 0.5 * x * x + d - d * v + d * std::log(v)) return d * v;
        }
    }

    // Geometric on 1, 2, 3, ... with the given mean (>= 1): P(k) = (1-s)^(k-1) s, s = 1/mean.
    std::uint64_t Geometric(double mean) {
        if (mean <= 1.0) return 1;
        const double stop = 1.0 / mean;
        return 1 + static_cast<std::uint64_t>(
                       std::floor(std::log(UniformOpen()) / std::log(1.0 - stop)));
    }

  private:
    std::mt19937_64 m_engine;
};

}  // namespace sim

#endif
