// The texts of velmor dist --help and --version.
#ifndef VELMOR_DIST_DIST_HELP_HPP
#define VELMOR_DIST_DIST_HELP_HPP

#include <string>

// The help text, with its last line end.
std::string DistHelpText();

// "velmor VERSION" and a line of the build: compiler, zlib and xxHash versions.
std::string DistVersionText();

#endif
