// Substitution models of the simulator: HKY (transitions kappa times as fast as transversions,
// base frequencies from a GC content) and Jukes-Cantor, each scaled so that one unit of branch
// length is one expected substitution per site at the model's equilibrium.
#ifndef VELMOR_BENCH_SIM_SUBSTITUTION_MODEL_HPP
#define VELMOR_BENCH_SIM_SUBSTITUTION_MODEL_HPP

#include <array>

namespace sim {

// Bases are indexes in the order A, C, G, T.
using BaseVector = std::array<double, 4>;
using BaseMatrix = std::array<BaseVector, 4>;

// Frequencies of A, C, G, T for a GC content in (0, 1).
BaseVector FrequenciesOfGc(double gc);

class SubstitutionModel {
  public:
    static SubstitutionModel Hky(double kappa, const BaseVector& frequencies);
    static SubstitutionModel JukesCantor();

    // The equilibrium frequencies: those of a root drawn for the model.
    const BaseVector& Frequencies() const { return m_frequencies; }

    // P(t) = exp(Q t): row i holds the chances of each base at the end of a branch of length t
    // that starts with base i.
    BaseMatrix Transition(double t) const;

  private:
    SubstitutionModel(const BaseMatrix& rates, const BaseVector& frequencies);

    BaseMatrix m_rates;  // Q, rows summing to 0
    BaseVector m_frequencies;
};

// Index 0-3 of an upper-case base; -1 for anything else.
int BaseIndex(char base);
constexpr char kBases[] = "ACGT";

}  // namespace sim

#endif
