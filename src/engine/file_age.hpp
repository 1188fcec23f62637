// Whether a derived file still follows its source, judged as make judges it: by modification
// times.
#ifndef VELMOR_ENGINE_FILE_AGE_HPP
#define VELMOR_ENGINE_FILE_AGE_HPP

#include <string>

// True when both files exist and derived was last modified before source. A source that is gone
// leaves its derived file valid (it can no longer be made again).
bool IsOlderThanSource(const std::string& derived, const std::string& source);

#endif
