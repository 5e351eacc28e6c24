// One driver core call.
#include "Call.h"
#include "Errors.h"

#include <chrono>
#include <thread>

namespace sim {

// The hook and the handle lookup run with the world's mutex held. An overlapping call returns
// before the delay, leaving its failure to faulted().
Call::Call(const char *function, const void *handle, std::string arguments)
    : sim_(Sim::instance()), busy_(sim_.busy, handle, function), lock_(sim_.mutex), function_(function),
      arguments_(std::move(arguments))
{
    sim_.control.callHook(function_);
    if (busy_.running()) {
        handle_ = sim_.find(handle);
        // A handle that is not alive gets the answer of one, overlapping or not.
        if (handle_)
            refuse(busy_.running());
        return;
    }
    const int delay = sim_.control.delayMs(function_);
    // Sleeping without the mutex lets calls on other handles proceed, while this handle keeps its
    // busy mark.
    if (delay > 0)
        unlocked([delay] { std::this_thread::sleep_for(std::chrono::milliseconds(delay)); });
    if (handle)
        handle_ = sim_.find(handle);
}

// Needs handle_ set. It prepares the text and counts the overlap; faulted() stores the error in
// the handle.
void Call::refuse(const char *running)
{
    refusal_ = "Вызов " + function_ + " отклонён: на этом дескрипторе ещё выполняется " + running;
    sim_.overlaps.record(std::to_string(handle_->id) + " " + function_ + " during " + running);
}

// The body runs before the members are destroyed, so the trace is written under the mutex.
Call::~Call()
{
    sim_.control.trace(handle_ ? handle_->id : 0, function_, arguments_, result_);
}

void Call::setHandle(std::shared_ptr<Handle> handle)
{
    handle_ = std::move(handle);
}

bool Call::faulted(bool coveredByStar)
{
    // Tested first, so a refused call does not reach fire().
    if (refused()) {
        fail(Error::HandleBusy, refusal_);
        return true;
    }
    const Fault *fault = sim_.control.fire(function_, coveredByStar);
    if (!fault)
        return false;
    if (handle_) {
        handle_->errorCode = fault->code;
        handle_->errorDescription = fault->description;
    }
    return true;
}

// Returns -1 so that an operation can fail and return in one statement.
int Call::fail(int code, const std::string &description)
{
    if (handle_) {
        handle_->errorCode = code;
        handle_->errorDescription = description;
    }
    return -1;
}

// Clears the error an earlier call left on the handle.
int Call::succeed(int result)
{
    if (handle_) {
        handle_->errorCode = 0;
        handle_->errorDescription.clear();
    }
    return result;
}

// Without this or setResultText() the trace shows the initial "0".
int Call::finish(int result)
{
    result_ = std::to_string(result);
    return result;
}

} // namespace sim
