// The argument file's token rule, apart from opening the file, so it can be exercised alone.
#ifndef VELMOR_DRIVER_ARG_FILE_HPP
#define VELMOR_DRIVER_ARG_FILE_HPP

#include <istream>
#include <string>
#include <vector>

// Every white-space-separated token of in that does not start with "#", each with prefix put
// directly in front, in file order.
std::vector<std::string> ReadSequenceNames(std::istream& in, const std::string& prefix);

#endif
