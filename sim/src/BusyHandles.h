// Which handles have a call running. A driver core talks to its device over one port and takes
// one call per handle at a time; this is how the simulated one sees a call start on a handle
// while another call, from any thread, still runs on it. It has a mutex of its own, taken
// before the world's, so that a call still waiting for the world's mutex counts as started.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sim {

class BusyHandles {
public:
    // Marks the handle busy for one call; when another call already runs on it, leaves that
    // call's mark and tells its function.
    class Mark {
    public:
        Mark(BusyHandles &busy, const void *handle, const char *function);
        ~Mark();
        Mark(const Mark &) = delete;
        Mark &operator=(const Mark &) = delete;

        // The function of the call already running, or null.
        const char *running() const { return running_; }

    private:
        BusyHandles &busy_;
        const void *handle_ = nullptr; // null when this call marked nothing
        const char *running_ = nullptr;
    };

    // Off: calls are not marked, so none is ever refused.
    void setRefusing(bool on) { refusing_ = on; }

private:
    std::mutex mutex_;
    std::unordered_map<const void *, const char *> running_; // handle → function of its call
    std::atomic<bool> refusing_{true};
};

// Calls refused for a test to see afterwards (overlapping calls, opens of a port another handle
// holds), kept apart from the world and the controls: a reset must not hide one from the check
// that runs after a test.
class Refusals {
public:
    // One line of the report: what was refused, without its end of line.
    void record(const std::string &line);
    int count() const { return count_; }
    const std::string &report() const { return report_; }
    void clear();

private:
    int count_ = 0;
    std::string report_;
};

} // namespace sim
