// What tests and integrators set on the simulated driver core: faults, delays, text quirks,
// and what it records for them: the call trace and the log.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sim {

struct Fault {
    std::string function; // a driver core function name, or "*"
    int code = 0;
    std::string description;
    int fromCall = 1;
    int times = -1;
    int calls = 0; // calls counted since the fault was set
    int fired = 0;
};

struct TextQuirk {
    int kind = 0; // ZORVSIM_TEXT_*
    int reported = 0;
};

class Control {
public:
    void reset();

    // A later fault for the same function replaces the earlier one.
    void setFault(Fault fault);
    // Counts the call for every fault it matches and gives the one to apply, if any; the
    // function's own fault goes before "*". coveredByStar: whether "*" applies to it.
    const Fault *fire(const std::string &function, bool coveredByStar);

    void setDelay(const std::string &function, int ms);
    int delayMs(const std::string &function) const;

    void setTextQuirk(const std::string &function, TextQuirk quirk);
    TextQuirk textQuirk(const std::string &function) const;

    void trace(int handleId, const std::string &function, const std::string &arguments, const std::string &result);
    const std::string &traceText() const { return trace_; }
    void clearTrace() { trace_.clear(); }
    // Off by default: each trace line then ends with " [thread <id>]", the calling thread's id.
    void setTraceThreads(bool on) { traceThreads_ = on; }

    // Called at the start of every call, on the calling thread.
    using CallHook = void (*)(const char *function, void *context);
    void setCallHook(CallHook hook, void *context)
    {
        hook_ = hook;
        hookContext_ = context;
    }
    void callHook(const std::string &function) const
    {
        if (hook_)
            hook_(function.c_str(), hookContext_);
    }

    void setKeepUnknownSettings(bool keep) { keepUnknownSettings_ = keep; }
    bool keepUnknownSettings() const { return keepUnknownSettings_; }

    // A list's text as given, in place of the world's list ("" removes it).
    void setListText(const std::string &name, const std::string &text);
    const std::string *listText(const std::string &name) const;

    void log(const std::string &line) { log_ += line; }
    const std::string &logText() const { return log_; }
    void clearLog() { log_.clear(); }

private:
    std::vector<Fault> faults_;
    std::vector<std::pair<std::string, int>> delays_;
    std::vector<std::pair<std::string, TextQuirk>> quirks_;
    std::string trace_;
    std::string log_;
    bool traceThreads_ = false;
    CallHook hook_ = nullptr;
    void *hookContext_ = nullptr;
    bool keepUnknownSettings_ = false;
    std::map<std::string, std::string> listTexts_;
};

// The id of the calling thread as trace lines show it.
unsigned long long currentThreadId();

} // namespace sim
