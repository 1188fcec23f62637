// The temporary files being written right now, so that a run ended by SIGINT, SIGTERM, SIGHUP or
// SIGPIPE leaves none behind: the handler unlinks every name registered here (nothing else is
// safe inside a signal handler) and then ends the process by the same signal.
#ifndef VELMOR_ATOMIC_FILE_TEMPORARY_REGISTRY_HPP
#define VELMOR_ATOMIC_FILE_TEMPORARY_REGISTRY_HPP

#include <string>

namespace velmor {

// Installs the handler for the four signals, once per process; a signal that was ignored when
// the program started (nohup, a background job) stays ignored.
void RemoveTemporariesOnSignals();

// Records name as a temporary file of this process; returns its slot, or -1 when every slot is
// taken or the name does not fit (the file is then only removed by its writer).
int RegisterTemporary(const std::string& name);

// Forgets the slot (from RegisterTemporary; -1 is ignored).
void ReleaseTemporary(int slot);

}  // namespace velmor

#endif
