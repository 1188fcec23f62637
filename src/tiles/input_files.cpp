/*
 * Collects the sizes in the order of the names, so that sizes[k] belongs to names[k].
 */
#include "tiles/input_files.hpp"

#include <filesystem>
#include <system_error>

#include "tiles/tile_file.hpp"

std::vector<std::uint64_t> StoredSizes(const std::vector<std::string>& names) {
    std::vector<std::uint64_t> sizes;
    for (const std::string& name : names) {
        std::error_code error;
        // With an error code file_size reports failure without throwing filesystem_error, leaving
        // the message to the code below.
        const std::uintmax_t size = std::filesystem::file_size(name, error);
        if (error) {
            throw CTileError("cannot find the size of " + name +
                             ", which the split into blocks is made from.");
        }
        sizes.push_back(size);
    }
    return sizes;
}
