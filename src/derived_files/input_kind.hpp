// What an input name leads to once symlinks are followed. Only a regular file has an end and a
// size known beforehand: a device (/dev/zero) never ends and a pipe blocks the open itself, so
// such names are refused before anything is opened or read.
#ifndef VELMOR_DERIVED_FILES_INPUT_KIND_HPP
#define VELMOR_DERIVED_FILES_INPUT_KIND_HPP

#include <string>

enum class InputKind { missing, regular, folder, other };

// The kind of the file name leads to; missing also when it cannot be looked up at all.
InputKind KindOfInput(const std::string& name);

#endif
