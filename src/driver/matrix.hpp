// Square matrix of results, indexed by the positions of two sequences in the argument file.
#ifndef VELMOR_DRIVER_MATRIX_HPP
#define VELMOR_DRIVER_MATRIX_HPP

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename T>
class CMatrix {
  public:
    // Makes the matrix n x n with every cell zero.
    void Resize(std::uint32_t n) {
        m_size = n;
        m_rows.resize(n);
        for (auto& row : m_rows) {
            row.resize(n);
            std::fill(row.begin(), row.end(), T());
        }
    }

    std::vector<T>& operator[](std::uint32_t i) { return m_rows[i]; }
    const std::vector<T>& operator[](std::uint32_t i) const { return m_rows[i]; }

    std::uint32_t Size() const { return m_size; }

  private:
    std::vector<std::vector<T>> m_rows;  // row i holds the cells [i][0] .. [i][n-1]
    std::uint32_t m_size = 0;            // the dimension n
};

#endif
