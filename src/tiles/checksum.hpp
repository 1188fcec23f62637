// The one checksum of the tiles: XXH64 (seed 0), of the clean texts a tile used and of a tile
// file's own content.
#ifndef VELMOR_TILES_CHECKSUM_HPP
#define VELMOR_TILES_CHECKSUM_HPP

#include <cstddef>
#include <cstdint>

// XXH64 of bytes[0, size); bytes may be null when size is 0.
std::uint64_t ChecksumOfBytes(const unsigned char* bytes, std::size_t size);

#endif
