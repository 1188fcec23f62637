#include "tiles/input_files.hpp"

#include <xxhash.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "tiles/tile_file.hpp"

namespace {
constexpr std::size_t kReadBlock = 1 << 20;
}

std::vector<std::uint64_t> StoredSizes(const std::vector<std::string>& names) {
    std::vector<std::uint64_t> sizes;
    for (const std::string& name : names) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(name, error);
        if (error) {
            throw CTileError("cannot find the size of " + name +
                             ", which the split into blocks is made from.");
        }
        sizes.push_back(size);
    }
    return sizes;
}

bool ChecksumOfFile(const std::string& name, std::uint64_t* size, std::uint64_t* checksum) {
    std::ifstream in(name, std::ios::in | std::ios::binary);
    if (!in.is_open()) return false;
    std::unique_ptr<XXH64_state_t, decltype(&XXH64_freeState)> state(XXH64_createState(),
                                                                     &XXH64_freeState);
    if (!state || XXH64_reset(state.get(), 0) != XXH_OK) return false;
    std::unique_ptr<char[]> block(new char[kReadBlock]);
    std::uint64_t total = 0;
    while (in) {
        in.read(block.get(), kReadBlock);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0 && XXH64_update(state.get(), block.get(), got) != XXH_OK) return false;
        total += got;
    }
    if (in.bad()) return false;
    *size = total;
    *checksum = XXH64_digest(state.get());
    return true;
}
