// The messages of velmor dist: one line each on standard error, "velmor dist: " first, saying
// what failed, why and what to do. Input or usage the user must change ends the run with status
// 1, a failure of the system (reading, writing, memory) with status 2.
#ifndef VELMOR_DIST_DIST_MESSAGES_HPP
#define VELMOR_DIST_DIST_MESSAGES_HPP

#include <string>

#include "failures/run_failure.hpp"

extern const char* const kDistPrefix;  // "velmor dist: "

// text: the message without the prefix and the line end.
velmor::UsageFailure DistUsage(const std::string& text);
velmor::SystemFailure DistSystem(const std::string& text);

// A warning line, with its prefix and line end.
std::string DistWarning(const std::string& text);

// The system's reason for an errno value, as strerror gives it ("No such file or directory").
std::string Reason(int error);

// A failure of the run below, whose message was written for the other command line: its lines
// joined into one after the prefix, the names of the classes that found it left out.
std::string DistMessageOf(const velmor::RunFailure& failure);
// The same, with the system's reason (errno when the failure was caught, 0 for none) for the
// failures whose message has none.
std::string DistMessageOf(const velmor::RunFailure& failure, int error);

#endif
