// The one writer of derived files and matrix files: the bytes go to a new temporary file in the
// final file's folder and reach the final name by a rename, only once every byte is written and
// on the disk. A reader, a concurrent run or a run after a kill therefore sees either the old
// file whole or the new file whole.
//
// The folder is opened once, and everything after is done relative to it: the temporary is
// created there with O_EXCL and O_NOFOLLOW under a random name, so nothing planted in a folder
// that others may write (a symlink at a guessed name) is ever opened or followed, and a folder
// renamed or swapped meanwhile does not redirect the file. The final name is never written
// through either: a symlink there is replaced by the rename, and one that leads nowhere counts as
// a name that cannot be opened. After the rename the folder is synced, so the new name survives
// a crash; in a folder that others may write, the name must then still lead to the very file
// written, or the commit fails.
#ifndef VELMOR_ATOMIC_FILE_ATOMIC_FILE_HPP
#define VELMOR_ATOMIC_FILE_ATOMIC_FILE_HPP

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "atomic_file/file_stamp.hpp"
#include "atomic_file/unique_fd.hpp"

namespace velmor {

struct TemporarySlot;

class AtomicFile {
  public:
    explicit AtomicFile(std::string finalName);
    // Removes the temporary unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary, mode 0666 less the umask, or exactly mode when one is given, or with
    // OpenMasked, mode less the umask. False, with Error() set, when the final name cannot take a
    // file: its folder is missing or not writable, the name is too long, a folder or a dangling
    // symlink stands there.
    bool Open();
    bool Open(mode_t mode);
    bool OpenMasked(mode_t mode);
    // Appends size bytes. False from the first failed write on (a full disk): the caller stops
    // at once, and later calls write nothing.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Flushes and syncs the temporary, the slow half of a commit, so that it can be done ahead
    // (on another thread) and the Commit that follows only renames and syncs the folder. False,
    // with Error() set, when it or an earlier write failed.
    bool Sync();
    // Flushes, syncs and renames the temporary into place, then syncs the folder. False, with
    // Error() set and the temporary removed, when any of it or an earlier write failed; the
    // final name is then as it was. Also false, after the rename, when the folder cannot be
    // synced, or when in a folder that others may write the final name no longer leads to the
    // file written (Error() is then ECANCELED): the file under the name is not this run's.
    bool Commit();
    // Removes the temporary; the final name stays as it was.
    void Abandon();

    int Error() const { return m_error; }
    // The file now under the final name, as this writer left it (valid after a Commit).
    const FileStamp& Committed() const { return m_committed; }
    // The temporary as Sync left it (valid after a Sync): the file the final name will lead to,
    // with its bytes and times, but for the change time that the rename may set.
    const FileStamp& Synced() const { return m_synced; }

  private:
    bool OpenFinalFolder();
    int FinalNameRefusal() const;
    bool OpenWith(mode_t mode, bool exact);
    bool CreateTemporary(mode_t mode, bool exact);
    bool Flush();
    bool CheckCommittedName(const struct stat& written);
    void Close();

    std::string m_finalName;
    std::string m_baseName;         // the final name within its folder
    UniqueFd m_folder;              // the final name's folder, while open
    bool m_folderSyncable = false;  // opened for reading, not only as a path
    std::string m_temporary;        // the temporary's name within the folder, until renamed
    UniqueFd m_fd;
    TemporarySlot* m_slot = nullptr;  // in the registry of temporaries removed on signals
    int m_error = 0;
    std::vector<char> m_buffer;
    bool m_isSynced = false;  // nothing written since the last Sync
    FileStamp m_synced;
    FileStamp m_committed;
};

}  // namespace velmor

#endif
