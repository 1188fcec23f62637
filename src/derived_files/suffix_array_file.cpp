/*
 * Turns a suffix array into fixed-size little-endian records and back, working through one block
 * of at most 65536 entries at a time. Writing has two steps joined by staged_suffix_array_file:
 * staging encodes and syncs the entries, and committing gives them their final name, so a failure
 * while staging travels in that struct and surfaces at the commit. Reading admits a file by its
 * status and exact size before decoding it. That proves nothing about the values, so the entries
 * still have to go through IsSuffixArrayOf with their text before they are relied on.
 */
#include "derived_files/suffix_array_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <vector>

#include "atomic_file/atomic_file.hpp"
#include "derived_files/opened_file.hpp"
#include "derived_files/trusted_file.hpp"
#include "suffix_array/checker.hpp"

namespace {

// Entries encoded or decoded per block.
constexpr std::size_t block_entries = 1 << 16;

// Fills size bytes from fd; false on an error or an early end.
bool read_all(int fd, unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        // A signal can interrupt the read before any byte arrives, which is retried; a return of 0
        // is the end of the file, too early here because bytes are still owed.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

staged_suffix_array_file stage_suffix_array_file(const sa_index* sa, std::uint32_t n,
                                                 const std::string& file_name, mode_t mode) {
    staged_suffix_array_file staged;
    staged.file = std::make_unique<velmor::AtomicFile>(file_name);
    velmor::AtomicFile& file = *staged.file;
    if (!(mode == static_cast<mode_t>(-1) ? file.Open() : file.Open(mode))) {
        staged.outcome = suffix_array_file_outcome::cannot_open;
        staged.error = file.Error();
        // A null file tells commit_suffix_array_file that there is nothing to rename, only this
        // outcome to pass on.
        staged.file.reset();
        return staged;
    }
    // For n = 70000 the buffer holds 65536 entries and the loop writes 65536, then 4464; for n = 0
    // it writes none and the file stays empty.
    std::vector<unsigned char> block(suffix_array_record_size *
                                     std::min<std::size_t>(n, block_entries));
    bool ok = true;
    for (std::size_t first = 0; ok && first < n; first += block_entries) {
        const std::size_t count = std::min<std::size_t>(block_entries, n - first);
        unsigned char* out = block.data();
        for (std::size_t i = first; i < first + count; ++i) {
            // Shifting the unsigned value gives the same bytes everywhere: 70000 is 0x00011170,
            // stored as 70 11 01 00.
            const auto value = static_cast<std::uint32_t>(sa[i]);
            *out++ = static_cast<unsigned char>(value);
            *out++ = static_cast<unsigned char>(value >> 8);
            *out++ = static_cast<unsigned char>(value >> 16);
            *out++ = static_cast<unsigned char>(value >> 24);
        }
        ok = file.Write(block.data(), count * suffix_array_record_size);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete entries.
    if (!ok || !file.Sync()) {
        staged.outcome = suffix_array_file_outcome::cannot_write;
        staged.error = file.Error();
        staged.file.reset();
    }
    return staged;
}

suffix_array_file_result commit_suffix_array_file(staged_suffix_array_file& staged) {
    suffix_array_file_result result;
    result.outcome = staged.outcome;
    result.error = staged.error;
    if (!staged.file) return result;
    if (!staged.file->Commit()) {
        result.outcome = suffix_array_file_outcome::cannot_write;
        result.error = staged.file->Error();
        return result;
    }
    result.written = staged.file->Committed();
    return result;
}

suffix_array_file_result write_suffix_array_file(const sa_index* sa, std::uint32_t n,
                                                 const std::string& file_name, mode_t mode) {
    staged_suffix_array_file staged = stage_suffix_array_file(sa, n, file_name, mode);
    return commit_suffix_array_file(staged);
}

bool read_suffix_array_records(int fd, sa_index* entries, std::uint32_t count) {
    std::vector<unsigned char> block(suffix_array_record_size *
                                     std::min<std::size_t>(count, block_entries));
    for (std::size_t first = 0; first < count; first += block_entries) {
        const std::size_t n = std::min<std::size_t>(block_entries, count - first);
        // Blocks decoded before a failure stay in entries, so after false the array is partly
        // overwritten.
        if (!read_all(fd, block.data(), n * suffix_array_record_size)) return false;
        const unsigned char* in = block.data();
        for (std::size_t i = first; i < first + n; ++i, in += suffix_array_record_size) {
            entries[i] =
                static_cast<sa_index>(std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 |
                                      std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24);
        }
    }
    return true;
}

ArrayFileRead ReadSuffixArrayFile(const std::string& name, std::uint32_t m, sa_index* sa,
                                  uid_t owner) {
    COpenedFile file(OpenDerived(name, false));
    // The record size is 64 bits wide, so the product cannot wrap: m = 2^30 asks for 4294967296
    // bytes, not 0.
    if (file.Descriptor() < 0 || !DistrustOf(file.Status(), owner).empty() ||
        file.Size() != suffix_array_record_size * m)
        return ArrayFileRead::unfit;
    // No second look at the file after reading: what was read is checked against its text.
    return read_suffix_array_records(file.Descriptor(), sa, m) ? ArrayFileRead::read
                                                               : ArrayFileRead::failed;
}

bool IsSuffixArrayOf(const unsigned char* text, std::uint32_t m, const sa_index* sa,
                     unsigned threads) {
    try {
        // The checker reports a mismatch by throwing, and any other standard exception, such as
        // one for lack of memory, also counts as no match.
        check_suffix_array(text, text + m, sa, sa + m, threads);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
