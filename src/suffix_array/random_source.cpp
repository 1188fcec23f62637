#include "suffix_array/random_source.hpp"

#include <cstdint>

namespace velmor {
namespace {
// Same initial state as an unseeded rand(): as if seeded with 1. Kept at 32 bits so that the
// sequence is the same on every platform.
std::uint32_t random_state = 1;
}  // namespace

void random_seed(unsigned int seed) { random_state = seed; }

int random_draw() {
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<int>((random_state / 65536u) % 32768u);
}

}  // namespace velmor
