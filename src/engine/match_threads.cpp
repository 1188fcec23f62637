// The chunked worker pool of the matching module.
#include "engine/match_threads.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>

#include "parallel/helper_threads.hpp"

std::uint32_t ChunkCount(std::uint32_t begin, std::uint32_t end, unsigned threads,
                         std::uint32_t minChunk) {
    const std::uint64_t length = end > begin ? end - begin : 0;
    if (threads <= 1 || length == 0) return 1;
    // A few chunks per thread even out chunks that happen to be slow.
    const std::uint64_t wanted = static_cast<std::uint64_t>(threads) * 4;
    // Rounding down keeps every chunk at minChunk positions or more: 1000 positions with minChunk
    // 300 and 8 threads give min(32, 3) = 3 chunks. A minChunk of 0 counts as 1.
    const std::uint64_t fit =
        std::max<std::uint64_t>(1, length / std::max<std::uint32_t>(1, minChunk));
    return static_cast<std::uint32_t>(std::min(wanted, fit));
}

std::uint32_t ForEachChunk(
    std::uint32_t begin, std::uint32_t end, unsigned threads, std::uint32_t minChunk,
    const std::function<void(std::uint32_t, std::uint32_t, std::uint32_t)>& work) {
    // An empty range still gives one chunk, so work is called once with two equal bounds.
    const std::uint32_t chunks = ChunkCount(begin, end, threads, minChunk);
    const std::uint64_t length = end > begin ? end - begin : 0;
    // Neighbouring chunks share a bound, so they leave no gap and never overlap: 1000 positions in
    // 3 chunks are cut at begin + 0, 333, 666 and 1000. The product is taken in 64 bits because
    // length * c can exceed 32.
    auto bound = [&](std::uint64_t c) {
        return static_cast<std::uint32_t>(begin + length * c / chunks);
    };
    const unsigned workers = static_cast<unsigned>(std::min<std::uint64_t>(threads, chunks));
    if (workers <= 1) {
        for (std::uint32_t c = 0; c < chunks; ++c) work(bound(c), bound(c + 1), c);
        return chunks;
    }
    std::atomic<std::uint32_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&]() {
        try {
            // The shared counter gives each index to one thread, and a thread that finishes early
            // takes the next.
            for (std::uint32_t c = next++; c < chunks; c = next++) work(bound(c), bound(c + 1), c);
        } catch (...) {
            std::lock_guard<std::mutex> hold(failureLock);
            if (!failure) failure = std::current_exception();
            // Leaves no further chunk to take; chunks already running still finish.
            next = chunks;
        }
    };
    // Without another thread the chunks still all run, only on fewer threads.
    velmor::run_with_helpers(workers - 1, run);
    if (failure) std::rethrow_exception(failure);
    return chunks;
}
