#include "derived_files/index_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "console/console.hpp"

namespace velmor {
namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
constexpr int kHashDigits = 16;
constexpr uid_t kRoot = 0;
// A folder made here is for the user running only, like the rule it is checked against.
constexpr mode_t kNewFolderMode = 0700;

std::string Hex(std::uint64_t value) {
    char text[kHashDigits + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::uint64_t NameHash(const std::string& text) {
    std::uint64_t hash = kFnvOffset;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    return hash;
}

std::string AbsoluteFolderOf(const std::string& input) {
    std::error_code ignored;
    std::filesystem::path path = std::filesystem::absolute(input, ignored);
    if (path.empty()) path = std::filesystem::path(input);
    return path.lexically_normal().parent_path().string();
}

std::string IndexStem(const std::string& indexFolder, const std::string& input) {
    const std::string base = std::filesystem::path(input).filename().string();
    std::string folder = indexFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + base + "." + Hex(NameHash(AbsoluteFolderOf(input)));
}

std::string PrepareIndexFolder(const std::string& folder) {
    const std::string name = "Velmor: index folder " + Printable(folder);
    if (mkdir(folder.c_str(), kNewFolderMode) != 0 && errno != EEXIST)
        return name + " cannot be created: " + std::strerror(errno) + ".";
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return name + " cannot be found: " + std::strerror(errno) + ".";
    if (!S_ISDIR(status.st_mode)) return name + " is not a folder.";
    // Derived files found there are reused as they are: anyone who can put files there could
    // make this run trust a suffix array or a clean text of their choosing.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return name +
               " is writable by group or others; files planted there would be trusted. "
               "Make it writable by its owner only (chmod go-w).";
    if (status.st_uid != geteuid() && status.st_uid != kRoot)
        return name + " belongs to another user; files planted there would be trusted.";
    return std::string();
}

}  // namespace velmor
