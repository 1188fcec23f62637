// Splitting a range of positions over worker threads, sized by the CPUs this process may run on.
//
// Matching one position of A needs nothing from any other position, so A's positions cut into
// chunks that run independently; the callers combine per-chunk results in chunk order, so the
// outcome never depends on how many threads ran or which thread took which chunk.
#ifndef VELMOR_ENGINE_MATCH_THREADS_HPP
#define VELMOR_ENGINE_MATCH_THREADS_HPP

#include <cstdint>
#include <functional>

#include "threads/thread_cap.hpp"

// The matching code and its tests name the mask count without the namespace.
using velmor::AllowedCpuCount;

// Cuts [begin, end) into consecutive chunks of at least minChunk positions (one chunk when the
// range is small or threads <= 1) and calls work(chunkBegin, chunkEnd, chunkIndex) once for each,
// on up to `threads` threads. Returns the number of chunks; indices run 0 .. count - 1 in
// position order. An exception thrown by work is passed on to the caller after all threads end.
std::uint32_t ForEachChunk(
    std::uint32_t begin, std::uint32_t end, unsigned threads, std::uint32_t minChunk,
    const std::function<void(std::uint32_t, std::uint32_t, std::uint32_t)>& work);

// The chunk count ForEachChunk uses for the same arguments, so callers can size result slots.
std::uint32_t ChunkCount(std::uint32_t begin, std::uint32_t end, unsigned threads,
                         std::uint32_t minChunk);

#endif
