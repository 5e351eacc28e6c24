// Faults, delays, text quirks, trace and log of the simulated driver core.
#include "Control.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace sim {

namespace {

// Keeps at most one entry per name: a known name has its value overwritten in place, a new one
// goes to the end.
template <class T>
void setByName(std::vector<std::pair<std::string, T>> &entries, const std::string &name, const T &value)
{
    for (auto &entry : entries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    entries.emplace_back(name, value);
}

// The function's own entry, else the one for "*", else the fallback.
template <class T>
T byName(const std::vector<std::pair<std::string, T>> &entries, const std::string &name, const T &fallback)
{
    const T *star = nullptr;
    for (const auto &entry : entries) {
        if (entry.first == name)
            return entry.second;
        // The scan goes on past "*" because the function's own entry may come later and must win:
        // with "*" at 50 and "f" at 0, "f" gets 0.
        if (entry.first == "*")
            star = &entry.second;
    }
    return star ? *star : fallback;
}

} // namespace

// Puts every member back to its initial value, recorded trace and log included. A member added to
// the class needs a line here too, or its value outlives the reset.
void Control::reset()
{
    faults_.clear();
    delays_.clear();
    quirks_.clear();
    trace_.clear();
    log_.clear();
    traceThreads_ = false;
    hook_ = nullptr;
    hookContext_ = nullptr;
    keepUnknownSettings_ = false;
    listTexts_.clear();
}

void Control::setListText(const std::string &name, const std::string &text)
{
    if (text.empty())
        listTexts_.erase(name);
    else
        listTexts_[name] = text;
}

const std::string *Control::listText(const std::string &name) const
{
    const auto found = listTexts_.find(name);
    // The pointer leads into the map, so it holds only until this name's text is removed or
    // reset() runs.
    return found == listTexts_.end() ? nullptr : &found->second;
}

void Control::setFault(Fault fault)
{
    fault.fromCall = std::max(fault.fromCall, 1);
    fault.calls = 0;
    fault.fired = 0;
    // Dropping the earlier fault first leaves one per function name, so fire() meets at most one
    // own fault and one "*" fault. This also invalidates pointers that fire() returned before.
    faults_.erase(std::remove_if(faults_.begin(), faults_.end(),
                                 [&fault](const Fault &f) { return f.function == fault.function; }),
                  faults_.end());
    faults_.push_back(fault);
}

const Fault *Control::fire(const std::string &function, bool coveredByStar)
{
    Fault *own = nullptr;
    Fault *star = nullptr;
    for (Fault &f : faults_) {
        const bool isOwn = f.function == function;
        if (!isOwn && !(f.function == "*" && coveredByStar))
            continue;
        ++f.calls;
        // The call is already counted here, so fromCall is 1-based. With fromCall 3 and times 2,
        // calls 1 and 2 pass, 3 and 4 fail, and from 5 on all pass. A negative times sets no
        // limit; 0 never fires.
        if (f.calls < f.fromCall || (f.times >= 0 && f.fired >= f.times))
            continue;
        // Only the fault applied counts as fired; a "*" fault passed over keeps its turn.
        if (isOwn)
            own = &f;
        else
            star = &f;
    }
    Fault *chosen = own ? own : star;
    if (chosen)
        ++chosen->fired;
    return chosen;
}

void Control::setDelay(const std::string &function, int ms)
{
    setByName(delays_, function, std::max(ms, 0));
}

int Control::delayMs(const std::string &function) const
{
    return byName(delays_, function, 0);
}

void Control::setTextQuirk(const std::string &function, TextQuirk quirk)
{
    setByName(quirks_, function, quirk);
}

TextQuirk Control::textQuirk(const std::string &function) const
{
    return byName(quirks_, function, TextQuirk{});
}

void Control::trace(int handleId, const std::string &function, const std::string &arguments,
                    const std::string &result)
{
    trace_ += std::to_string(handleId) + " " + function + "(" + arguments + ") -> " + result;
    if (traceThreads_)
        trace_ += " [thread " + std::to_string(currentThreadId()) + "]";
    trace_ += "\n";
}

unsigned long long currentThreadId()
{
    return std::hash<std::thread::id>{}(std::this_thread::get_id());
}

} // namespace sim
