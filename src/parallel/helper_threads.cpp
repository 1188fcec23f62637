#include "parallel/helper_threads.hpp"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velmor {
namespace {

// One call of run_with_helpers: the runs still going, and the first failure.
struct Call {
    std::mutex lock;
    std::condition_variable done;
    unsigned left = 0;
    std::exception_ptr failure;
};

// A kept thread and the run it is given.
struct Helper {
    std::mutex lock;
    std::condition_variable wake;
    const std::function<void()>* body = nullptr;
    Call* call = nullptr;
};

class CHelperPool {
  public:
    // Never destroyed: helpers may still be running when the process ends.
    static CHelperPool& Instance() {
        static CHelperPool* pool = Started();
        return *pool;
    }

    // An idle helper, or a new one; nullptr when no thread can be started.
    Helper* Take() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_idle.empty()) {
                Helper* helper = m_idle.back();
                m_idle.pop_back();
                return helper;
            }
        }
        auto* helper = new Helper;
        sigset_t all;
        sigset_t before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        bool started = true;
        try {
            std::thread([this, helper] { Serve(helper); }).detach();
        } catch (const std::system_error&) {
            started = false;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (started) return helper;
        delete helper;
        return nullptr;
    }

  private:
    // A child process has only the thread that forked it: its helpers are none of the parent's
    // (the lock is held across the fork so that the list is whole).
    static CHelperPool* Started() {
        auto* pool = new CHelperPool;
        pthread_atfork([] { Instance().m_lock.lock(); }, [] { Instance().m_lock.unlock(); },
                       [] {
                           CHelperPool& forked = Instance();
                           forked.m_idle.clear();
                           forked.m_lock.unlock();
                       });
        return pool;
    }

    void Serve(Helper* helper) {
        for (;;) {
            const std::function<void()>* body;
            Call* call;
            {
                std::unique_lock<std::mutex> hold(helper->lock);
                helper->wake.wait(hold, [helper] { return helper->body != nullptr; });
                body = helper->body;
                call = helper->call;
            }
            std::exception_ptr failure;
            try {
                (*body)();
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> hold(helper->lock);
                helper->body = nullptr;
                helper->call = nullptr;
            }
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_idle.push_back(helper);
            }
            // The caller may end the call as soon as the lock is released: nothing of it is
            // touched after that.
            std::lock_guard<std::mutex> hold(call->lock);
            if (failure && !call->failure) call->failure = failure;
            if (--call->left == 0) call->done.notify_all();
        }
    }

    std::mutex m_lock;
    std::vector<Helper*> m_idle;
};

}  // namespace

void run_with_helpers(unsigned helpers, const std::function<void()>& body) {
    CHelperPool& pool = CHelperPool::Instance();
    std::vector<Helper*> taken;
    for (unsigned k = 0; k < helpers; ++k) {
        Helper* helper = pool.Take();
        if (helper == nullptr) break;
        taken.push_back(helper);
    }
    Call call;
    call.left = static_cast<unsigned>(taken.size());
    for (Helper* helper : taken) {
        {
            std::lock_guard<std::mutex> hold(helper->lock);
            helper->body = &body;
            helper->call = &call;
        }
        helper->wake.notify_one();
    }
    std::exception_ptr failure;
    try {
        body();
    } catch (...) {
        failure = std::current_exception();
    }
    std::unique_lock<std::mutex> hold(call.lock);
    call.done.wait(hold, [&call] { return call.left == 0; });
    if (!failure) failure = call.failure;
    hold.unlock();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace velmor
