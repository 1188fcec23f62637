/*
 * Spools standard input into a file inside a fresh temporary folder and deletes both on
 * destruction. Make fills each member as soon as the thing it names exists, so when a later step
 * throws, the destructor still knows what there is to remove.
 */
#include "dist/standard_input_copy.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "atomic_file/temporary_registry.hpp"
#include "dist/dist_messages.hpp"

// The file goes first, since rmdir takes only an empty folder. The slot is released after the
// unlink, and before the descriptor it was registered with is closed.
CStandardInputCopy::~CStandardInputCopy() {
    if (!m_path.empty()) unlink(m_path.c_str());
    velmor::ReleaseTemporary(m_slot);
    if (m_folderFd >= 0) close(m_folderFd);
    if (!m_folder.empty()) rmdir(m_folder.c_str());
}

const std::string& CStandardInputCopy::Make() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/velmor-dist.XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, NUL-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw DistSystem("cannot make a temporary folder for standard input in " +
                         pattern.substr(0, pattern.rfind('/')) + ": " + Reason(errno) +
                         "; set TMPDIR to a writable folder.");
    }
    m_folder = name.data();
    const std::string path = m_folder + "/stdin";
    // A signal that ends the run removes the copy too (its empty folder stays).
    m_folderFd = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Registered before the file is created, so that no signal can fall between the two and leave
    // the copy behind.
    if (m_folderFd >= 0) m_slot = velmor::RegisterTemporary(m_folderFd, "stdin");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw DistSystem("cannot copy standard input: " + Reason(errno) + ".");
    m_path = path;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0 && errno == EINTR) continue;
        const int error = errno;
        if (got < 0) {
            close(fd);
            throw DistSystem("cannot read standard input: " + Reason(error) +
                             "; give the FASTA file by name.");
        }
        // write may take less than asked: if 40000 of 65536 bytes go out, the next turn writes the
        // other 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                write(fd, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                const int writeError = errno;
                close(fd);
                throw DistSystem("cannot copy standard input to " + m_folder + ": " +
                                 Reason(writeError) + "; set TMPDIR to a folder with room.");
            }
            done += put;
        }
    }
    // Some file systems report a failed write only at close, so the copy counts as whole only
    // after this.
    if (close(fd) != 0) {
        throw DistSystem("cannot copy standard input to " + m_folder + ": " + Reason(errno) +
                         "; set TMPDIR to a folder with room.");
    }
    return m_path;
}
