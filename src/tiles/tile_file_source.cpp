/*
 * Hands a merge the bytes of a tile file after checking the owner and mode of the file and of the
 * folders its name leads through. The file is opened first and then judged through its descriptor,
 * so the checks on it and the reading concern the very same file even if its name is given to
 * another meanwhile. OtherWriter judges the file and then each folder that FoldersOf returns. A
 * refusal is a thrown CTileError, and COpenFile closes the descriptor on that path as well as on
 * return.
 */
#include "tiles/tile_file_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "tiles/tile_file.hpp"

namespace {

constexpr const char* kWhy = ": a tile that another user can change is not merged.";

// An open file descriptor, closed when it goes.
class COpenFile {
  public:
    explicit COpenFile(int fd) : m_fd(fd) {}
    ~COpenFile() { close(m_fd); }
    // A copy would close the same descriptor a second time.
    COpenFile(const COpenFile&) = delete;
    COpenFile& operator=(const COpenFile&) = delete;
    int Fd() const { return m_fd; }

  private:
    int m_fd;
};

// Why a user other than us or root can write what status describes, or "" when none can.
std::string OtherWriter(const struct stat& status) {
    if (status.st_uid != geteuid() && status.st_uid != 0) {
        return "belongs to user " + std::to_string(status.st_uid);
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        // Four octal digits and the closing null fit in the eight bytes. A sticky folder of mode
        // 1777 ends up here too, since its write bits for group and others are set.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return std::string("can be written by its group or by others (mode ") + mode + ")";
    }
    return "";
}

std::string FolderOf(const std::string& name) {
    const std::string folder = std::filesystem::path(name).parent_path().string();
    // A bare name such as a.tile has no parent path and lies in the current folder; d/a.tile gives
    // d.
    return folder.empty() ? "." : folder;
}

// The folders whose writers could put another file under name.
std::vector<std::string> FoldersOf(const std::string& name) {
    std::vector<std::string> folders{FolderOf(name)};
    struct stat link {};
    // lstat looks at the link itself, where stat would follow it and describe its target.
    if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> target(realpath(name.c_str(), nullptr),
                                                           &std::free);
        if (target) {
            const std::string folder = FolderOf(target.get());
            if (folder != folders.front()) folders.push_back(folder);
        }
    }
    return folders;
}

}  // namespace

std::string ReadTrustedTileFile(const std::string& name) {
    const int opened = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) throw CTileError("cannot open tile file " + name + ".");
    const COpenFile file(opened);
    struct stat status {};
    if (fstat(file.Fd(), &status) != 0) throw CTileError("cannot read tile file " + name + ".");
    if (!S_ISREG(status.st_mode)) {
        throw CTileError("cannot read tile file " + name + ": it is not a regular file.");
    }
    const std::string writer = OtherWriter(status);
    if (!writer.empty()) throw CTileError("tile file " + name + " " + writer + kWhy);
    for (const std::string& folder : FoldersOf(name)) {
        struct stat folderStatus {};
        if (stat(folder.c_str(), &folderStatus) != 0) {
            throw CTileError("cannot read the folder " + folder + " of tile file " + name + ".");
        }
        const std::string folderWriter = OtherWriter(folderStatus);
        if (!folderWriter.empty()) {
            throw CTileError("the folder " + folder + " of tile file " + name + " " + folderWriter +
                             kWhy);
        }
    }

    // The size known, the bytes are read whole; a file that grows or shrinks meanwhile is
    // being written by someone.
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t got = 0;
    char extra = 0;
    for (;;) {
        // Once the expected bytes are in, one more is asked for, to find the end. With a size of
        // 10, a read of 0 at got 10 ends well; an eleventh byte makes got 11 and an early end
        // leaves, say, 7, and both are refused below. An empty file starts with this probe.
        char* into = got < bytes.size() ? &bytes[got] : &extra;
        const std::size_t wanted = got < bytes.size() ? bytes.size() - got : 1;
        const ssize_t read_now = read(file.Fd(), into, wanted);
        // A signal came before any byte did, so nothing is lost by asking again.
        if (read_now < 0 && errno == EINTR) continue;
        if (read_now < 0) throw CTileError("cannot read tile file " + name + ".");
        if (read_now == 0) break;
        got += static_cast<std::size_t>(read_now);
        if (got > bytes.size()) break;
    }
    if (got != bytes.size()) {
        throw CTileError("cannot read tile file " + name + ": it changed while it was read.");
    }
    return bytes;
}
