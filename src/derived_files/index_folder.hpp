// The index folder (--index-dir): one folder that holds the derived files of every input, so
// that inputs in a read-only or shared collection can be compared and stay untouched.
//
// Inputs of the same base name in different folders must not share derived files, so each
// derived name carries a 128-bit hash of the input's real path (links resolved), and the real
// path is recorded beside the clean file (origin_record.hpp) and checked on reuse, so that a hash
// collision is seen and never trusted. Derived files found in the index folder are trusted, so a
// folder that someone else could write into, or reach through a link of theirs, is refused; the
// folder is opened once and used through that descriptor, so re-pointing a link on the way during
// the run changes nothing.
#ifndef VELMOR_DERIVED_FILES_INDEX_FOLDER_HPP
#define VELMOR_DERIVED_FILES_INDEX_FOLDER_HPP

#include <string>

namespace velmor {

// The input's real path: its absolute name with every link resolved as far as it exists.
std::string RealPathOf(const std::string& input);

// The 128-bit XXH3 hash of text in 32 hex digits: fixed, so the names it makes stay the same
// across runs, builds and machines.
std::string NameHash(const std::string& text);

// Where the derived files of input go in indexFolder, before their extensions: the folder, then
// the input's base name, a "." and the hash of the input's real path.
std::string IndexStem(const std::string& indexFolder, const std::string& input);

class CIndexFolder {
  public:
    // Makes the folder when it does not exist (for this user only), checks that it may be
    // trusted (a folder, not writable by group or others, owned by the user running or by root,
    // and no link of another user on the way to it) and opens it. A folder that may not be used
    // throws UsageFailure with the message that refuses it.
    explicit CIndexFolder(const std::string& given);
    ~CIndexFolder();
    CIndexFolder(const CIndexFolder&) = delete;
    CIndexFolder& operator=(const CIndexFolder&) = delete;

    // The folder as the user named it, for messages.
    const std::string& Given() const { return m_given; }
    // A name of the folder that leads to the one opened whatever happens to its path.
    const std::string& Access() const { return m_access; }

  private:
    std::string m_given;
    std::string m_access;
    int m_fd = -1;
};

}  // namespace velmor

#endif
