// The parallel loops: a range cut into chunks, or a count of independent pieces of work, run on
// up to a given number of threads (the caller's and kept helpers, see helper_threads.hpp).
//
// Pieces are taken in order from a shared counter, so any thread may run any piece; callers
// combine per-piece results in piece order, so the outcome never depends on how many threads ran
// or which thread took which piece.
#ifndef VELMOR_PARALLEL_PARALLEL_FOR_HPP
#define VELMOR_PARALLEL_PARALLEL_FOR_HPP

#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmor {

// Calls work(i) for i = 0 .. count - 1 on up to `threads` threads; each index exactly once, in
// no particular order. The first exception thrown stops the start of further calls and is passed
// on after the running ones have ended.
void parallel_for(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t)>& work);

// Cuts [begin, end) into consecutive chunks of at least minChunk positions (one chunk when the
// range is small or threads <= 1) and calls work(chunkBegin, chunkEnd, chunkIndex) once for each,
// on up to `threads` threads. Returns the number of chunks; indices run 0 .. count - 1 in
// position order. Exceptions as parallel_for.
std::uint32_t ForEachChunk(
    std::uint32_t begin, std::uint32_t end, unsigned threads, std::uint32_t minChunk,
    const std::function<void(std::uint32_t, std::uint32_t, std::uint32_t)>& work);

// Sets data[0, n) to 0 on up to `threads` threads: a buffer of gigabytes, written first by one
// thread, has that thread fault in every page alone.
void FillZeros(std::uint32_t* data, std::uint64_t n, unsigned threads);

// The chunk count ForEachChunk uses for the same arguments, so callers can size result slots.
std::uint32_t ChunkCount(std::uint32_t begin, std::uint32_t end, unsigned threads,
                         std::uint32_t minChunk);

}  // namespace velmor

#endif
