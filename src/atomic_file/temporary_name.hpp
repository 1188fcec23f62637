// Names for temporary files beside the file they will become. The folder of a derived file may be
// writable by others, so no one may guess the next name and plant something there first: each
// name carries a fresh random part.
#ifndef VELMOR_ATOMIC_FILE_TEMPORARY_NAME_HPP
#define VELMOR_ATOMIC_FILE_TEMPORARY_NAME_HPP

#include <cstddef>
#include <string>

namespace velmor {

// Fills bytes[0..count-1] with unpredictable bytes.
using RandomBytes = void (*)(unsigned char* bytes, std::size_t count);

// The system's random bytes (getrandom, else /dev/urandom).
void SystemRandomBytes(unsigned char* bytes, std::size_t count);

// Replaces the source of the random parts, for tests that must know every name the writer may
// try; returns the previous source.
RandomBytes SetTemporaryRandomSource(RandomBytes source);

// finalName followed by "." + random part + ".tmp", within the longest name its folder allows:
// a final name close to that limit lends only the start of it.
std::string TemporaryName(const std::string& finalName);
// The same name without its folder, for baseName in the folder open as the descriptor folder.
std::string TemporaryNameIn(int folder, const std::string& baseName);

}  // namespace velmor

#endif
