// Which handles have a call running, and the calls refused for a test to see.
#include "BusyHandles.h"

namespace sim {

namespace {

// The report names the first few; the count goes on.
constexpr int reportedLines = 50;

} // namespace

BusyHandles::Mark::Mark(BusyHandles &busy, const void *handle, const char *function) : busy_(busy)
{
    if (!handle || !busy.refusing_)
        return;
    const std::lock_guard<std::mutex> lock(busy.mutex_);
    const auto inserted = busy.running_.emplace(handle, function);
    if (inserted.second)
        handle_ = handle;
    else
        running_ = inserted.first->second;
}

BusyHandles::Mark::~Mark()
{
    if (!handle_)
        return;
    const std::lock_guard<std::mutex> lock(busy_.mutex_);
    busy_.running_.erase(handle_);
}

void Refusals::record(const std::string &line)
{
    if (++count_ <= reportedLines)
        report_ += line + "\n";
}

void Refusals::clear()
{
    count_ = 0;
    report_.clear();
}

} // namespace sim
