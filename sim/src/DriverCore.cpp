// The driver core's C functions: each is one traced Call around its operation.
#include "HandleSettings.h"
#include "Operations.h"
#include "Text.h"

#include <zorv10/libzorv10.h>

#include <set>

using namespace sim;

namespace {

// Joins a parameter id and a second argument for the trace: 65650 and "7" give "65650, 7".
std::string numbers(int id, const std::string &value)
{
    return std::to_string(id) + ", " + value;
}

// Serves the functions whose only argument is the handle, so the argument text is empty. Their
// operations take further input from the handle's own state: readDeviceSetting(), for one, finds
// the setting number in parameter 65650.
template <class Op>
int simple(const char *function, libzorv_handle handle, Op op)
{
    return runHandleCall(function, handle, "", [&op](Call &call) { return op(call); });
}

// Getters and setters of parameters cannot fail; an unknown handle gives 0 or "", and so does
// a call refused as overlapping (a setter then sets nothing).
template <class Work>
void paramCall(const char *function, libzorv_handle handle, std::string arguments, Work work)
{
    // The Call lives until the work is done, and the work receives it so that a getter can record
    // what it read.
    Call call(function, handle, std::move(arguments));
    if (call.handle() && !call.refused())
        work(call, *call.handle());
}

} // namespace

extern "C" {

int libzorv_create(libzorv_handle *handle)
{
    // No handle exists yet, so the Call starts without one and is given the new handle by
    // setHandle() below.
    Call call("libzorv_create", nullptr, "");
    if (!handle || call.faulted())
        return call.finish(-1);
    // Allocation and the map insertion can throw, and an exception must not cross the C interface
    // into the host. The caller's variable is written only after the handle is registered, so a
    // failure before that leaves it untouched, though the id may already be used up.
    try {
        auto created = std::make_shared<Handle>();
        created->id = call.sim().nextHandleId++;
        created->settings = defaultSettings();
        // The map entry keeps the handle alive once the local pointer is gone; the host holds only
        // the raw address, which is also the key.
        call.sim().handles[created.get()] = created;
        *handle = created.get();
        call.setHandle(created);
        return call.finish(0);
    } catch (const std::exception &) {
        return call.finish(-1);
    }
}

int libzorv_destroy(libzorv_handle *handle)
{
    // The host's pointer is tested before it is read, so a null argument still makes a Call.
    Call call("libzorv_destroy", handle ? *handle : nullptr, "");
    if (!call.handle() || call.faulted())
        return call.finish(-1);
    // Disconnecting needs the handle's connection, so it comes before the map lets go of the
    // handle. The host's variable is then cleared, but other copies of the address that the host
    // made are not.
    Sim::disconnect(*call.handle());
    call.sim().handles.erase(call.handle());
    *handle = nullptr;
    return call.finish(0);
}

int libzorv_set_single_setting(libzorv_handle handle, const wchar_t *key, const wchar_t *value)
{
    return runHandleCall("libzorv_set_single_setting", handle, quoted(key) + ", " + quoted(value),
                         [&](Call &call) { return setSingleSetting(call, key, value); });
}

int libzorv_apply_single_settings(libzorv_handle handle)
{
    return simple("libzorv_apply_single_settings", handle, applySingleSettings);
}

int libzorv_get_settings(libzorv_handle handle, wchar_t *settings, int size)
{
    // Only the size goes into the argument text; the buffer is output and holds nothing meaningful
    // yet.
    return runHandleCall("libzorv_get_settings", handle, std::to_string(size),
                         [&](Call &call) { return getSettings(call, settings, size); });
}

int libzorv_set_settings(libzorv_handle handle, const wchar_t *settings)
{
    return runHandleCall("libzorv_set_settings", handle, quoted(settings),
                         [&](Call &call) { return setSettings(call, settings); });
}

int libzorv_open(libzorv_handle handle)
{
    return simple("libzorv_open", handle, openConnection);
}

int libzorv_close(libzorv_handle handle)
{
    return simple("libzorv_close", handle, closeConnection);
}

int libzorv_query_data(libzorv_handle handle)
{
    return simple("libzorv_query_data", handle, queryData);
}

int libzorv_util_mapping(libzorv_handle handle)
{
    return simple("libzorv_util_mapping", handle, utilMapping);
}

int libzorv_read_device_setting(libzorv_handle handle)
{
    return simple("libzorv_read_device_setting", handle, readDeviceSetting);
}

int libzorv_write_device_setting(libzorv_handle handle)
{
    return simple("libzorv_write_device_setting", handle, writeDeviceSetting);
}

int libzorv_commit_settings(libzorv_handle handle)
{
    return simple("libzorv_commit_settings", handle, commitSettings);
}

int libzorv_open_drawer(libzorv_handle handle)
{
    return simple("libzorv_open_drawer", handle, openDrawer);
}

int libzorv_get_remote_server_info(libzorv_handle handle)
{
    return simple("libzorv_get_remote_server_info", handle, remoteServerInfo);
}

// The two functions that report a failure never fail under a "*" fault, only under their own.
int libzorv_error_code(libzorv_handle handle)
{
    Call call("libzorv_error_code", handle, "");
    if (!call.handle() || call.faulted(false))
        return call.finish(-1);
    // The stored code is itself the return value, so -1 is the answer for a handle that is not
    // known or a fault set on this function.
    return call.finish(call.handle()->errorCode);
}

int libzorv_error_description(libzorv_handle handle, wchar_t *value, int size)
{
    Call call("libzorv_error_description", handle, std::to_string(size));
    if (!call.handle() || call.faulted(false))
        return call.finish(-1);
    return call.finish(writeText(call, call.handle()->errorDescription, value, size));
}

void libzorv_set_param_int(libzorv_handle handle, int param_id, unsigned int value)
{
    // Storing replaces both the earlier value and its kind, so the last setter called for an id
    // decides its type. Colours are passed this way too: writeDeviceSetting() turns the int back
    // into a colour when the device's entry is one.
    paramCall("libzorv_set_param_int", handle, numbers(param_id, std::to_string(value)),
              [&](Call &, Handle &h) { h.params[param_id] = ParamValue::ofInt(value); });
}

void libzorv_set_param_bool(libzorv_handle handle, int param_id, int value)
{
    // The trace shows the number as passed while the parameter holds a plain flag: 5 is traced as
    // 5 and stored as true.
    paramCall("libzorv_set_param_bool", handle, numbers(param_id, std::to_string(value)),
              [&](Call &, Handle &h) { h.params[param_id] = ParamValue::ofBool(value != 0); });
}

void libzorv_set_param_double(libzorv_handle handle, int param_id, double value)
{
    paramCall("libzorv_set_param_double", handle, numbers(param_id, formatDouble(value)),
              [&](Call &, Handle &h) { h.params[param_id] = ParamValue::ofDouble(value); });
}

void libzorv_set_param_str(libzorv_handle handle, int param_id, const wchar_t *value)
{
    paramCall("libzorv_set_param_str", handle, numbers(param_id, quoted(value)),
              [&](Call &, Handle &h) { h.params[param_id] = ParamValue::ofString(toUtf8(value)); });
}

unsigned int libzorv_get_param_int(libzorv_handle handle, int param_id)
{
    // This 0 is what the caller gets when paramCall() skips the work, so it must be set before the
    // call.
    unsigned int result = 0;
    paramCall("libzorv_get_param_int", handle, std::to_string(param_id), [&](Call &call, Handle &h) {
        result = h.param(param_id).asUInt();
        call.setResultText(std::to_string(result));
    });
    return result;
}

int libzorv_get_param_bool(libzorv_handle handle, int param_id)
{
    int result = 0;
    paramCall("libzorv_get_param_bool", handle, std::to_string(param_id), [&](Call &call, Handle &h) {
        result = h.param(param_id).flagAnswer();
        // The value finish() returns is not needed here, as result carries the answer out of the
        // lambda.
        call.finish(result);
    });
    return result;
}

double libzorv_get_param_double(libzorv_handle handle, int param_id)
{
    double result = 0;
    paramCall("libzorv_get_param_double", handle, std::to_string(param_id), [&](Call &call, Handle &h) {
        result = h.param(param_id).asDouble();
        // Uses the same formatting as the setter, so a value written and read back looks alike in
        // the trace.
        call.setResultText(formatDouble(result));
    });
    return result;
}

int libzorv_get_param_str(libzorv_handle handle, int param_id, wchar_t *value, int size)
{
    // Unlike the other getters, this one has a return value that can report failure, so it makes
    // its own Call instead of going through paramCall(). A "*" fault does not touch it; one set
    // under its own name does.
    Call call("libzorv_get_param_str", handle, numbers(param_id, std::to_string(size)));
    if (!call.handle() || call.faulted(false))
        return call.finish(-1);
    return call.finish(writeText(call, call.handle()->param(param_id).asText(), value, size));
}

const char *libzorv_get_version_string(void)
{
    Call call("libzorv_get_version_string", nullptr, "");
    // Each distinct text is kept for the life of the process, so a host may hold the pointer.
    static std::set<std::string> texts;
    // insert() returns the element already there when the text is known, so repeated calls add
    // nothing. A std::set never moves its elements, which keeps earlier pointers valid as new
    // versions are added; a vector could move them.
    const std::string &text = *texts.insert(call.sim().world.version()).first;
    call.setResultText(quoted(text));
    return text.c_str();
}

int libzorv_log_write(const wchar_t *tag, int level, const wchar_t *message)
{
    Call call("libzorv_log_write", nullptr, quoted(tag) + ", " + std::to_string(level) + ", " + quoted(message));
    // Logging needs no handle, so a fault is the only thing tested before the write.
    if (call.faulted())
        return call.finish(-1);
    return call.finish(logWrite(call, tag, level, message));
}

} // extern "C"
