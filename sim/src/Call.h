// One driver core call: its delay, its fault, its error record and its trace line.
#pragma once

#include "Sim.h"

#include <memory>
#include <mutex>
#include <string>

namespace sim {

class Call {
public:
    // Marks the handle busy, sleeps the function's delay, then holds the world's mutex until
    // the call ends. A call that finds another one running on its handle is refused: it does
    // not sleep, and faulted() fails it.
    Call(const char *function, const void *handle, std::string arguments);
    ~Call(); // writes the trace line
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    Sim &sim() { return sim_; }
    Handle *handle() const { return handle_.get(); }
    void setHandle(std::shared_ptr<Handle> handle);
    const std::string &function() const { return function_; }

    // True when the call is refused as overlapping or a fault applies to it; the handle then
    // holds the error. coveredByStar: whether a "*" fault applies to this function.
    bool faulted(bool coveredByStar = true);
    // Another call was running on the handle when this one started.
    bool refused() const { return !refusal_.empty(); }

    int fail(int code, const std::string &description);
    int succeed(int result = 0);

    // The result as the trace shows it; returns result.
    int finish(int result);
    void setResultText(std::string text) { result_ = std::move(text); }

    // Runs f without the mutex (for sleeping or connecting); the handle stays alive meanwhile.
    template <class F>
    auto unlocked(F &&f)
    {
        struct Relock {
            std::unique_lock<std::mutex> &lock;
            ~Relock() { lock.lock(); }
        } relock{lock_};
        lock_.unlock();
        return f();
    }

private:
    void refuse(const char *running);

    Sim &sim_;
    // Released after the mark, so that no new handle can take this one's address while the
    // mark is still there.
    std::shared_ptr<Handle> handle_;
    BusyHandles::Mark busy_;
    std::unique_lock<std::mutex> lock_;
    std::string function_;
    std::string arguments_;
    std::string result_ = "0";
    std::string refusal_; // the error description of a refused call
};

// Runs work(call) for a driver function that takes a handle and reports failure by -1: an
// unknown handle fails at once, a fault before any work, an exception as an internal error.
template <class Work>
int runHandleCall(const char *function, const void *handle, std::string arguments, Work &&work)
{
    Call call(function, handle, std::move(arguments));
    if (!call.handle())
        return call.finish(-1);
    if (call.faulted())
        return call.finish(-1);
    try {
        return call.finish(work(call));
    } catch (const std::exception &e) {
        return call.finish(call.fail(1, std::string("Внутренняя ошибка драйвера: ") + e.what()));
    }
}

} // namespace sim
