#include "derived_files/index_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "console/console.hpp"
#include "failures/run_failure.hpp"

namespace velmor {
namespace {

constexpr uid_t kRoot = 0;
// A folder made here is for the user running only, like the rule it is checked against.
constexpr mode_t kNewFolderMode = 0700;
// Links followed before the name counts as a loop, as the system counts them.
constexpr int kMostLinks = 40;

bool OursOrRoot(uid_t owner) { return owner == geteuid() || owner == kRoot; }

// The first link of another user on the way to path (each component looked at, the targets of
// links followed), or an empty text when there is none.
std::string ForeignLinkOnTheWay(const std::string& path) {
    std::string done = path.size() > 0 && path[0] == '/' ? "/" : "";
    std::string rest = path;
    int links = 0;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string part = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const std::string next =
            done.empty() ? part : (done.back() == '/' ? done + part : done + "/" + part);
        struct stat status {};
        if (lstat(next.c_str(), &status) != 0) return std::string();  // the open will tell
        if (!S_ISLNK(status.st_mode)) {
            done = next;
            continue;
        }
        if (!OursOrRoot(status.st_uid)) return next;
        char target[PATH_MAX];
        const ssize_t length = readlink(next.c_str(), target, sizeof target - 1);
        if (length < 0 || ++links > kMostLinks) return std::string();
        target[length] = '\0';
        rest = std::string(target) + (rest.empty() ? "" : "/" + rest);
        if (target[0] == '/') done = "/";
    }
    return std::string();
}

}  // namespace

std::string RealPathOf(const std::string& input) {
    std::error_code ignored;
    std::filesystem::path path = std::filesystem::absolute(input, ignored);
    if (path.empty()) path = std::filesystem::path(input);
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, ignored);
    return (real.empty() ? path.lexically_normal() : real).string();
}

std::string NameHash(const std::string& text) {
    const XXH128_hash_t hash = XXH3_128bits(text.data(), text.size());
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(hash.high64),
                  static_cast<unsigned long long>(hash.low64));
    return hex;
}

std::string IndexStem(const std::string& indexFolder, const std::string& input) {
    const std::string base = std::filesystem::path(input).filename().string();
    std::string folder = indexFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + base + "." + NameHash(RealPathOf(input));
}

CIndexFolder::CIndexFolder(const std::string& given) : m_given(given), m_access(given) {
    const std::string name = "Velmor: index folder " + Printable(given);
    auto refuse = [&](const std::string& why) {
        if (m_fd >= 0) close(m_fd);
        throw UsageFailure(FailureChannel::kStandardError, name + why + "\n");
    };
    if (mkdir(given.c_str(), kNewFolderMode) != 0 && errno != EEXIST)
        refuse(std::string(" cannot be created: ") + std::strerror(errno) + ".");
    const std::string link = ForeignLinkOnTheWay(given);
    if (!link.empty()) {
        refuse(" is reached through " + Printable(link) +
               ", a link of another user; files planted there would be trusted.");
    }
    m_fd = open(given.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (m_fd < 0) {
        if (errno == ENOTDIR) refuse(" is not a folder.");
        refuse(std::string(" cannot be found: ") + std::strerror(errno) + ".");
    }
    if (fstat(m_fd, &status) != 0)
        refuse(std::string(" cannot be found: ") + std::strerror(errno) + ".");
    // Derived files found there are reused as they are: anyone who can put files there could
    // make this run trust a suffix array or a clean text of their choosing.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        refuse(
            " is writable by group or others; files planted there would be trusted. "
            "Make it writable by its owner only (chmod go-w).");
    }
    if (!OursOrRoot(status.st_uid))
        refuse(" belongs to another user; files planted there would be trusted.");
    // The open folder itself, by the process's own table of descriptors.
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(m_fd);
    struct stat same {};
    if (stat(byDescriptor.c_str(), &same) == 0 && same.st_dev == status.st_dev &&
        same.st_ino == status.st_ino)
        m_access = byDescriptor;
}

CIndexFolder::~CIndexFolder() {
    if (m_fd >= 0) close(m_fd);
}

}  // namespace velmor
