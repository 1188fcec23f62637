#include "atomic_file/temporary_registry.hpp"

#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

namespace velmor {
namespace {

constexpr int kSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGABRT, SIGPIPE,
                            SIGALRM, SIGTERM,   SIGUSR1, SIGUSR2, SIGSTKFLT,
                            SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR};

// Slots are added a block at a time and never freed: a run holds at most a few temporaries per
// thread, so the blocks stay few, and the handler may walk them at any moment without a lock.
constexpr int kSlotsPerBlock = 64;

enum SlotState : int { kFree, kFilling, kReady };

}  // namespace

// Fixed storage, filled before a name is published, so the handler reads no memory that may be
// freed and takes no lock.
struct TemporarySlot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[NAME_MAX + 1];
};

namespace {

struct SlotBlock {
    TemporarySlot slots[kSlotsPerBlock];
    std::atomic<SlotBlock*> next{nullptr};
};

SlotBlock g_first;
std::atomic<bool> g_ending{false};
// Writers between the creation of a temporary and its registration, on threads other than the
// handler's (a writer's own thread holds the signals meanwhile).
std::atomic<int> g_creating{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free state");
static_assert(std::atomic<SlotBlock*>::is_always_lock_free,
              "the handler may only touch lock-free state");
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch lock-free state");

// Every handled signal: the fixed list and the real-time signals, which end the process by
// default too (SIGRTMIN is a function call in glibc, so the set is made at run time).
sigset_t MakeCleanupSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kSignals) sigaddset(&signals, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&signals, signal);
    return signals;
}

extern "C" void RemoveAndEnd(int signal) {
    const int savedErrno = errno;
    // Set before the sweep: a writer that registers after it sees the flag (both sequentially
    // consistent), one that registered before it is swept.
    g_ending.store(true);
    // A temporary created on another thread but not yet registered would be missed: its writer
    // is a few system calls from registering it, and none starts after the flag. A writer stuck
    // in the system (a file system that no longer answers) is waited for a second at most.
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (g_creating.load() != 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long waited =
            (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
        if (waited > 1000000000LL) break;
    }
    for (SlotBlock* block = &g_first; block != nullptr;
         block = block->next.load(std::memory_order_acquire)) {
        for (TemporarySlot& slot : block->slots) {
            if (slot.state.load() == kReady) unlinkat(slot.folder, slot.name, 0);
        }
    }
    errno = savedErrno;
    // The handler was installed with SA_RESETHAND: the signal now has its default action and is
    // delivered again as soon as this handler returns, ending the process as the signal does.
    raise(signal);
}

bool Claim(TemporarySlot& slot) {
    int expected = kFree;
    return slot.state.compare_exchange_strong(expected, kFilling);
}

}  // namespace

const sigset_t& CleanupSignals() {
    static const sigset_t signals = MakeCleanupSignals();
    return signals;
}

void RemoveTemporariesOnSignals() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    const sigset_t& handled = CleanupSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&handled, signal) != 1) continue;
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        action.sa_mask = handled;
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
    // Ignored whatever it was: ignoring it was the user's own choice already, and its default
    // would end the run silently with a partial temporary.
    signal(SIGXFSZ, SIG_IGN);
}

TemporarySlot* ClaimTemporarySlot() {
    SlotBlock* block = &g_first;
    for (;;) {
        for (TemporarySlot& slot : block->slots) {
            if (Claim(slot)) return &slot;
        }
        SlotBlock* next = block->next.load(std::memory_order_acquire);
        if (next == nullptr) {
            SlotBlock* fresh = new (std::nothrow) SlotBlock;
            if (fresh == nullptr) return nullptr;
            // Another thread may have added a block meanwhile: then that one is used.
            if (block->next.compare_exchange_strong(next, fresh, std::memory_order_acq_rel)) {
                next = fresh;
            } else {
                delete fresh;
            }
        }
        block = next;
    }
}

TemporarySlot* PublishTemporary(TemporarySlot* slot, int folder, const std::string& name) {
    if (slot == nullptr) return nullptr;
    if (name.size() > NAME_MAX || name.find('\0') != std::string::npos) {
        ReleaseTemporary(slot);
        return nullptr;
    }
    slot->folder = folder;
    std::memcpy(slot->name, name.c_str(), name.size() + 1);
    slot->state.store(kReady);
    return slot;
}

TemporarySlot* RegisterTemporary(int folder, const std::string& name) {
    return PublishTemporary(ClaimTemporarySlot(), folder, name);
}

void ReleaseTemporary(TemporarySlot* slot) {
    if (slot != nullptr) slot->state.store(kFree);
}

bool EndingBySignal() { return g_ending.load(); }

bool BeginCreating() {
    g_creating.fetch_add(1);
    if (!g_ending.load()) return true;
    g_creating.fetch_sub(1);
    return false;
}

void EndCreating() { g_creating.fetch_sub(1); }

}  // namespace velmor
