// Fuzz target for the tile reader: arbitrary bytes never crash ReadTile, never make it allocate
// more than a fixed multiple of their size, and a tile it accepts is written and read back the
// same. The first byte says whether the rest is read as it is or first sealed with the checksum
// of its content, as a writer that knows the format would seal it: without that, the checksum
// would stop almost every input before the lines it covers.
#include <sanitizer/allocator_interface.h>

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "tiles/checksum.hpp"
#include "tiles/tile_file.hpp"

namespace {

// What ReadTile may allocate in all for an input of n bytes: kPerByte * n + kFixed.
constexpr std::size_t kPerByte = 32;
constexpr std::size_t kFixed = 1 << 16;

// Bytes allocated by this thread while counting is on; the hooks see every thread's calls.
thread_local bool t_counting = false;
thread_local std::size_t t_allocated = 0;

void CountMalloc(const volatile void*, std::size_t size) {
    if (t_counting) t_allocated += size;
}
void CountFree(const volatile void*) {}

const bool kHooked = __sanitizer_install_malloc_and_free_hooks(&CountMalloc, &CountFree) != 0;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_tile_reader: %s\n", what);
    std::abort();
}

std::string Sealed(const std::string& content) {
    char digits[17];
    std::snprintf(
        digits, sizeof digits, "%016" PRIx64,
        ChecksumOfBytes(reinterpret_cast<const unsigned char*>(content.data()), content.size()));
    return content + "checksum " + digits + "\n";
}

// Reads bytes as a tile, counting what the reader allocates; false when it refuses them.
bool Read(const std::string& bytes, TileFile& tile) {
    t_allocated = 0;
    t_counting = true;
    bool read = true;
    try {
        tile = ReadTile(bytes, "fuzz.tile");
    } catch (const CTileError&) {
        read = false;
    }
    t_counting = false;
    if (t_allocated > kPerByte * bytes.size() + kFixed) {
        std::fprintf(stderr, "fuzz_tile_reader: %zu bytes allocated for %zu bytes of input\n",
                     t_allocated, bytes.size());
        std::abort();
    }
    return read;
}

std::string Written(const TileFile& tile) {
    std::ostringstream out;
    WriteTile(out, tile);
    return out.str();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Same(const TileFile& a, const TileFile& b) {
    if (a.version != b.version || a.blocks != b.blocks || a.i != b.i || a.j != b.j ||
        a.options != b.options || a.sequences.size() != b.sequences.size() ||
        a.cells.size() != b.cells.size()) {
        return false;
    }
    for (std::size_t p = 0; p < a.sequences.size(); ++p) {
        const TileSequence& s = a.sequences[p];
        const TileSequence& t = b.sequences[p];
        if (s.name != t.name || s.inputSize != t.inputSize || s.hasClean != t.hasClean ||
            s.cleanSize != t.cleanSize || s.checksum != t.checksum) {
            return false;
        }
    }
    for (std::size_t k = 0; k < a.cells.size(); ++k) {
        const TileCell& c = a.cells[k];
        const TileCell& d = b.cells[k];
        if (c.row != d.row || c.column != d.column || c.replicates.size() != d.replicates.size())
            return false;
        for (const double TileCell::*value :
             {&TileCell::distance, &TileCell::acs, &TileCell::fraction}) {
            if (!SameBits(c.*value, d.*value)) return false;
        }
        for (std::size_t r = 0; r < c.replicates.size(); ++r) {
            if (!SameBits(c.replicates[r], d.replicates[r])) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!kHooked) Fail("cannot install the allocation hooks");
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) != 0) bytes = Sealed(bytes);

    TileFile tile;
    if (!Read(bytes, tile)) return 0;
    const std::string text = Written(tile);
    TileFile back;
    if (!Read(text, back)) Fail("a tile it wrote is refused");
    if (!Same(tile, back) || Written(back) != text) Fail("a tile it wrote reads back otherwise");
    return 0;
}
