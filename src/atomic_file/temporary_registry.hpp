// The temporary files being written right now, so that a run ended by a signal leaves none
// behind: the handler unlinks every name registered here (nothing else is safe inside a signal
// handler) and then ends the process by the same signal.
//
// The signals handled are the asynchronous ones whose default action ends the process: HUP, INT,
// QUIT, ABRT, PIPE, ALRM, TERM, USR1, USR2, STKFLT, XCPU, VTALRM, PROF, POLL, PWR and the
// real-time signals. The synchronous fault signals (SEGV, BUS, FPE, ILL, SYS, TRAP) keep their
// default: they come from a broken state in which the run's own memory cannot be trusted. ABRT
// is handled although abort() raises it from within: the handler reads only fixed slots and
// calls only unlinkat, which a corrupted heap does not disturb. SIGXFSZ is ignored instead, so a
// write past the file size limit fails with EFBIG and its writer reports it like a full disk.
#ifndef VELMOR_ATOMIC_FILE_TEMPORARY_REGISTRY_HPP
#define VELMOR_ATOMIC_FILE_TEMPORARY_REGISTRY_HPP

#include <signal.h>

#include <string>

namespace velmor {

// Installs the handler for the signals above, once per process, and ignores SIGXFSZ. A signal
// that was ignored when the program started (nohup, a background job) stays ignored, and one
// that already has a handler keeps it.
void RemoveTemporariesOnSignals();

// The signals whose handler removes the temporaries: a writer blocks them from the creation of
// a temporary to its registration.
const sigset_t& CleanupSignals();

// Where a temporary is recorded; owned by the registry, which reuses it after its release.
struct TemporarySlot;

// Records the temporary called name in the folder open as folder (a descriptor that stays open
// until the release); returns its slot, or nullptr when the name does not fit a slot (longer
// than a file name may be) or no memory is left (the file is then only removed by its writer).
// The registry grows as needed, so any number of threads may hold temporaries at once.
TemporarySlot* RegisterTemporary(int folder, const std::string& name);

// The same in two steps, for a writer that must not allocate while it creates the file: a slot
// claimed (nullptr when no memory is left), which the handler passes over until the name is
// published in it; publishing releases it and returns nullptr for a name that does not fit.
TemporarySlot* ClaimTemporarySlot();
TemporarySlot* PublishTemporary(TemporarySlot* slot, int folder, const std::string& name);

// Forgets the slot (from RegisterTemporary, ClaimTemporarySlot or PublishTemporary; nullptr is
// ignored).
void ReleaseTemporary(TemporarySlot* slot);

// True once a cleanup signal has begun to end the process: a temporary registered after the
// handler's sweep would be left, so its writer removes it itself.
bool EndingBySignal();

// Brackets the creation and registration of a temporary, with the cleanup signals held, so that
// a handler running on another thread meanwhile waits for the registration before its sweep.
// BeginCreating is false, with nothing to end, once a cleanup signal has begun to end the
// process: no temporary may be created then.
bool BeginCreating();
void EndCreating();

}  // namespace velmor

#endif
