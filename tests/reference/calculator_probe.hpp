// Opens the protected matching state of the pair calculator, so that single positions and the
// plain bisection's totals can be compared with the fast matching and with brute force.
#ifndef VELMOR_TESTS_ENGINE_CALCULATOR_PROBE_HPP
#define VELMOR_TESTS_ENGINE_CALCULATOR_PROBE_HPP

#include <cstdint>

#include "reference/pw_distance_calculator.hpp"

namespace engine_test {

class Probe : public CPWDistanceCalculator {
  public:
    using CPWDistanceCalculator::CPWDistanceCalculator;
    std::uint32_t MatchAt(std::uint32_t pos) {
        m_pos = pos;
        return LongestMatch();
    }
    std::uint64_t Total() const { return m_total; }
    std::uint64_t ReferenceTotal() {
        ComputeMatchesReference();
        return m_total;
    }
};

}  // namespace engine_test

#endif
