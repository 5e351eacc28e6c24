// One driver core call.
#include "Call.h"

#include <chrono>
#include <thread>

namespace sim {

Call::Call(const char *function, const void *handle, std::string arguments)
    : sim_(Sim::instance()), lock_(sim_.mutex), function_(function), arguments_(std::move(arguments))
{
    sim_.control.callHook(function_);
    const int delay = sim_.control.delayMs(function_);
    if (delay > 0)
        unlocked([delay] { std::this_thread::sleep_for(std::chrono::milliseconds(delay)); });
    if (handle)
        handle_ = sim_.find(handle);
}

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
    const Fault *fault = sim_.control.fire(function_, coveredByStar);
    if (!fault)
        return false;
    if (handle_) {
        handle_->errorCode = fault->code;
        handle_->errorDescription = fault->description;
    }
    return true;
}

int Call::fail(int code, const std::string &description)
{
    if (handle_) {
        handle_->errorCode = code;
        handle_->errorDescription = description;
    }
    return -1;
}

int Call::succeed(int result)
{
    if (handle_) {
        handle_->errorCode = 0;
        handle_->errorDescription.clear();
    }
    return result;
}

int Call::finish(int result)
{
    result_ = std::to_string(result);
    return result;
}

} // namespace sim
