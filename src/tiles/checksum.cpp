/*
 * Wraps xxHash's one-shot XXH64, so that callers need not include xxhash.h.
 */
#include "tiles/checksum.hpp"

#include <xxhash.h>

std::uint64_t ChecksumOfBytes(const unsigned char* bytes, std::size_t size) {
    return XXH64(bytes, size, 0);
}
