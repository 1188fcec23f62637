// The index folder (--index-dir): one folder that holds the derived files of every input, so
// that inputs in a read-only or shared collection can be compared and stay untouched.
//
// Inputs of the same base name in different folders must not share derived files, so each
// derived name carries a hash of the folder the input lies in. And since derived files found in
// the index folder are trusted (reused without being rebuilt), a folder that someone else could
// write into is refused.
#ifndef VELMOR_DERIVED_FILES_INDEX_FOLDER_HPP
#define VELMOR_DERIVED_FILES_INDEX_FOLDER_HPP

#include <cstdint>
#include <string>

namespace velmor {

// 64-bit FNV-1a hash of text: fixed, so the names it makes stay the same across runs,
// builds and machines.
std::uint64_t NameHash(const std::string& text);

// The input's absolute folder, normalised lexically ("a/./b/../x.fa" and "a/x.fa" lie in the
// same folder), without resolving links and whether or not the input exists.
std::string AbsoluteFolderOf(const std::string& input);

// Where the derived files of input go in indexFolder, before their extensions: the folder,
// then the input's base name, a "." and the 16 hex digits of the hash of its absolute folder.
std::string IndexStem(const std::string& indexFolder, const std::string& input);

// Makes the index folder when it does not exist (for this user only) and checks that it may
// be trusted: a folder, not writable by group or others, owned by the user running or by root.
// Returns an empty text when it may be used, otherwise the message that refuses it.
std::string PrepareIndexFolder(const std::string& folder);

}  // namespace velmor

#endif
