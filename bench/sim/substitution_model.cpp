// Rate matrices and their exponentials (scaling and squaring of a Taylor series: a 4 x 4 matrix
// needs nothing more, and it serves every reversible model alike).
#include "substitution_model.hpp"

#include <cmath>
#include <stdexcept>

namespace sim {
namespace {

// The product starts at zero because the loops add into it.
BaseMatrix Multiply(const BaseMatrix& a, const BaseMatrix& b) {
    BaseMatrix product{};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 4; ++j) product[i][j] += a[i][k] * b[k][j];
        }
    }
    return product;
}

// Relies on the order A, C, G, T: 0^2 and 1^3 are both 2, while a transversion gives 1 or 3 and
// equal bases give 0.
bool IsTransition(int from, int to) { return (from ^ to) == 2; }  // A<->G, C<->T

}  // namespace

BaseVector FrequenciesOfGc(double gc) {
    // The negated form also refuses nan.
    if (!(gc > 0.0 && gc < 1.0)) throw std::invalid_argument("GC content must be in (0, 1)");
    return {(1.0 - gc) / 2.0, gc / 2.0, gc / 2.0, (1.0 - gc) / 2.0};
}

// Takes relative rates and ignores their diagonal. Each diagonal becomes minus the sum of its row,
// and everything is divided by the mean rate of leaving a base, weighted by frequency. For
// Jukes-Cantor the rates 0.25 give a flow of 0.75, hence 1/3 off the diagonal and -1 on it.
SubstitutionModel::SubstitutionModel(const BaseMatrix& rates, const BaseVector& frequencies)
    : m_rates(rates), m_frequencies(frequencies) {
    double flow = 0.0;
    for (int i = 0; i < 4; ++i) {
        double out = 0.0;
        for (int j = 0; j < 4; ++j) {
            if (j != i) out += m_rates[i][j];
        }
        m_rates[i][i] = -out;
        flow += m_frequencies[i] * out;
    }
    for (BaseVector& row : m_rates) {
        for (double& rate : row) rate /= flow;
    }
}

// The rate to j carries j's frequency, so the flow from i to j equals that from j to i and the
// given frequencies are the equilibrium.
SubstitutionModel SubstitutionModel::Hky(double kappa, const BaseVector& frequencies) {
    BaseMatrix rates{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (i != j) rates[i][j] = frequencies[j] * (IsTransition(i, j) ? kappa : 1.0);
        }
    }
    return SubstitutionModel(rates, frequencies);
}

SubstitutionModel SubstitutionModel::JukesCantor() {
    const BaseVector equal = {0.25, 0.25, 0.25, 0.25};
    return Hky(1.0, equal);
}

BaseMatrix SubstitutionModel::Transition(double t) const {
    // exp(Q t) = exp(Q t / 2^s)^(2^s) with |Q t / 2^s| small enough for 16 Taylor terms.
    int squarings = 0;
    // Halves t until it is at most 0.0625. For t = 0.3 that is 0.0375 after 3 halvings; t = 0
    // needs none and gives the identity.
    double scaled = t;
    while (scaled * 2.0 > 0.125) {
        scaled /= 2.0;
        ++squarings;
    }
    BaseMatrix term{};
    BaseMatrix sum{};
    for (int i = 0; i < 4; ++i) {
        term[i][i] = 1.0;
        sum[i][i] = 1.0;
    }
    BaseMatrix step = m_rates;
    for (BaseVector& row : step) {
        for (double& rate : row) rate *= scaled;
    }
    for (int k = 1; k <= 16; ++k) {
        // After the division below, term is step^k / k!, built from the previous term so that no
        // factorial or power is computed separately.
        term = Multiply(term, step);
        for (BaseVector& row : term) {
            for (double& value : row) value /= k;
        }
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) sum[i][j] += term[i][j];
        }
    }
    // Each squaring doubles the time covered: 0.0375 becomes 0.075, 0.15 and then 0.3.
    for (int s = 0; s < squarings; ++s) sum = Multiply(sum, sum);
    return sum;
}

// The numbers must stay in step with kBases and with the XOR in IsTransition.
int BaseIndex(char base) {
    switch (base) {
        case 'A':
            return 0;
        case 'C':
            return 1;
        case 'G':
            return 2;
        case 'T':
            return 3;
        default:
            return -1;
    }
}

}  // namespace sim
