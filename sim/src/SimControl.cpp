// The control interface of the simulated driver core (zorv10_sim.h).
#include "DefaultWorld.h"
#include "JsonText.h"
#include "Sim.h"

#include <zorv10_sim.h>

#include <fstream>
#include <sstream>

using namespace sim;

namespace {

// Lets a test or host steer and inspect the simulated core through plain C functions. Most of them
// fetch the one Sim, take its mutex through this helper and pass the request to the world, the
// control object or the refusal records. The mutex is not recursive, so a function that holds it
// must not call another that locks. Returned texts are copied into a thread_local string before
// the lock is released, so other threads cannot change them.
std::unique_lock<std::mutex> locked(Sim &sim)
{
    return std::unique_lock<std::mutex>(sim.mutex);
}

// Texts handed out stay valid until the next call of the same function on the same thread.
const char *keep(std::string &slot, std::string text)
{
    slot = std::move(text);
    return slot.c_str();
}

std::string textOrEmpty(const char *text)
{
    return text ? std::string(text) : std::string();
}

} // namespace

extern "C" {

void zorvsim_reset(void)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    // Replaces the world, so open connections lose their device. The handles themselves and the
    // overlap and held-port records are not cleared here; the records have their own clear
    // functions.
    sim.loadStartWorld();
    sim.control.reset();
    sim.busy.setRefusing(true);
}

int zorvsim_load_world(const char *json)
{
    Json::Value given;
    std::string errors;
    // Parsed before the lock is taken, so a slow or refused text does not hold up driver calls. On
    // -1 the current world stays as it was.
    if (!json || !World::parse(json, given, &errors))
        return -1;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    sim.world.replace(given);
    return 0;
}

int zorvsim_load_world_file(const char *path)
{
    if (!path)
        return -1;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return -1;
    std::stringstream text;
    text << file.rdbuf();
    // Called without the lock, because zorvsim_load_world takes it itself.
    return zorvsim_load_world(text.str().c_str());
}

const char *zorvsim_default_world(void)
{
    thread_local std::string text;
    // No lock is needed: this is the built-in world, not the one in use, and Sim is not touched.
    return keep(text, styledJson(defaultWorld()));
}

const char *zorvsim_world(void)
{
    thread_local std::string text;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    return keep(text, styledJson(sim.world.root()));
}

void zorvsim_fail(const char *function, int code, const char *description, int from_call, int times)
{
    if (!function)
        return;
    // The fault is filled in before locking and handed over whole. A null description becomes an
    // empty one.
    Fault fault;
    fault.function = function;
    fault.code = code;
    fault.description = textOrEmpty(description);
    fault.fromCall = from_call;
    fault.times = times;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    sim.control.setFault(fault);
}

void zorvsim_set_delay(const char *function, int ms)
{
    if (!function)
        return;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    sim.control.setDelay(function, ms);
}

void zorvsim_set_text_quirk(const char *function, int quirk, int reported)
{
    if (!function)
        return;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    sim.control.setTextQuirk(function, TextQuirk{quirk, reported});
}

const char *zorvsim_trace(void)
{
    thread_local std::string text;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    return keep(text, sim.control.traceText());
}

void zorvsim_set_trace_threads(int on)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    sim.control.setTraceThreads(on != 0);
}

unsigned long long zorvsim_current_thread(void)
{
    // Takes no lock and does not build the Sim.
    return sim::currentThreadId();
}

void zorvsim_clear_trace(void)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    sim.control.clearTrace();
}

const char *zorvsim_log(void)
{
    thread_local std::string text;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    return keep(text, sim.control.logText());
}

void zorvsim_clear_log(void)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    // Concerns the log kept in memory; logWrite also appends to the file named by ZORV10_LOG_FILE,
    // which is a separate copy.
    sim.control.clearLog();
}

void zorvsim_set_call_hook(zorvsim_call_hook hook, void *context)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    sim.control.setCallHook(hook, context);
}

void zorvsim_set_settings_text(void *handle, const char *text)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    // An unknown handle is ignored. A null text sets an empty one rather than removing it, so
    // getSettings then returns "" until new settings are adopted by setSettings or
    // applySingleSettings.
    if (const auto found = sim.find(handle))
        found->settingsText = textOrEmpty(text);
}

void zorvsim_keep_unknown_settings(int keep)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    // When on, setSettings stores keys that findSetting does not know, exactly as given.
    // setSingleSetting refuses such keys either way.
    sim.control.setKeepUnknownSettings(keep != 0);
}

void zorvsim_set_list_text(const char *name, const char *text)
{
    if (!name)
        return;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    // utilMapping returns this text as it is, without checking that it is JSON, so broken lists
    // can be simulated too.
    sim.control.setListText(name, textOrEmpty(text));
}

void zorvsim_refuse_overlaps(int on)
{
    // The busy record has a mutex of its own, so the Sim mutex is not taken.
    Sim::instance().busy.setRefusing(on != 0);
}

int zorvsim_overlaps(void)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    return sim.overlaps.count();
}

const char *zorvsim_overlap_report(void)
{
    thread_local std::string text;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    return keep(text, sim.overlaps.report());
}

void zorvsim_clear_overlaps(void)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    sim.overlaps.clear();
}

int zorvsim_held_port_refusals(void)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    // Counts opens refused because another handle held the port, separately from the overlapping
    // calls above.
    return sim.heldPorts.count();
}

const char *zorvsim_held_port_report(void)
{
    thread_local std::string text;
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    return keep(text, sim.heldPorts.report());
}

void zorvsim_clear_held_port_refusals(void)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    sim.heldPorts.clear();
}

int zorvsim_handle_id(void *handle)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    const auto found = sim.find(handle);
    // The pointer serves only as a map key and is not dereferenced, so an unknown one is allowed
    // and gives 0. Real ids start at 1.
    return found ? found->id : 0;
}

int zorvsim_live_handles(void)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    return static_cast<int>(sim.handles.size());
}

int zorvsim_open_connections(void)
{
    Sim &sim = Sim::instance();
    const auto lock = locked(sim);
    // Includes connections whose device was lost to a new world, as long as the handle has not
    // dropped them.
    return sim.openConnections();
}

} // extern "C"
