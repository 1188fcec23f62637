/*
 * Shares numbered pieces of work among threads, the caller being one of them. Each worker draws
 * its next index from one atomic counter, so a thread with quick pieces takes more of them.
 * ForEachChunk and FillZeros only turn a range into such indexes and go through parallel_for. With
 * several workers, pieces run at the same time and in no fixed order of completion, so work must
 * allow that.
 */
#include "parallel/parallel_for.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "parallel/helper_threads.hpp"

namespace velmor {

void parallel_for(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t)>& work) {
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    // Also taken for threads = 0. Pieces run in order here, and an exception leaves directly.
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&]() {
        try {
            for (std::size_t i = next++; i < count; i = next++) work(i);
        } catch (...) {
            std::lock_guard<std::mutex> hold(failureLock);
            if (!failure) failure = std::current_exception();
            // Workers find no further index and stop after their current piece; pieces not yet
            // drawn are skipped.
            next = count;
        }
    };
    // Without another thread the pieces still all run, only on fewer threads.
    run_with_helpers(workers - 1, run);
    if (failure) std::rethrow_exception(failure);
}

// For 1000 positions, 8 threads and minChunk 100, wanted is 32 but only 10 chunks fit, so 10. An
// empty range still gives 1, so ForEachChunk then calls work once with an empty chunk.
std::uint32_t ChunkCount(std::uint32_t begin, std::uint32_t end, unsigned threads,
                         std::uint32_t minChunk) {
    const std::uint64_t length = end > begin ? end - begin : 0;
    if (threads <= 1 || length == 0) return 1;
    // A few chunks per thread even out chunks that happen to be slow.
    const std::uint64_t wanted = static_cast<std::uint64_t>(threads) * 4;
    const std::uint64_t fit =
        std::max<std::uint64_t>(1, length / std::max<std::uint32_t>(1, minChunk));
    return static_cast<std::uint32_t>(std::min(wanted, fit));
}

std::uint32_t ForEachChunk(
    std::uint32_t begin, std::uint32_t end, unsigned threads, std::uint32_t minChunk,
    const std::function<void(std::uint32_t, std::uint32_t, std::uint32_t)>& work) {
    const std::uint32_t chunks = ChunkCount(begin, end, threads, minChunk);
    const std::uint64_t length = end > begin ? end - begin : 0;
    // Neighbouring chunks share a bound, so nothing is missed or done twice: 10 positions in 4
    // chunks split at 0, 2, 5, 7, 10. The product needs 64 bits.
    auto bound = [&](std::uint64_t c) {
        return static_cast<std::uint32_t>(begin + length * c / chunks);
    };
    parallel_for(chunks, threads, [&](std::size_t c) {
        work(bound(c), bound(c + 1), static_cast<std::uint32_t>(c));
    });
    return chunks;
}

void FillZeros(std::uint32_t* data, std::uint64_t n, unsigned threads) {
    constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;
    // The count rounds up and the last piece is cut at n; n = 0 gives no piece.
    parallel_for(static_cast<std::size_t>((n + kPiece - 1) / kPiece), threads, [&](std::size_t k) {
        std::fill(data + k * kPiece, data + std::min(n, (k + 1) * kPiece), 0u);
    });
}

}  // namespace velmor
