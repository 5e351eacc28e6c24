// What the machine serving a handle gives: its operating system and its lists; and the log.
#include "Errors.h"
#include "Operations.h"
#include "Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace sim {

namespace {

// Answers questions to the machine that serves a handle and writes log lines. The two queries
// first call servingMachine, which finds the machine by the handle's RemoteServerAddr or records
// the failure itself, so they just return -1 after it. Their results go into the handle's
// parameters under the numbers below.
constexpr int mappingName = 65652;
constexpr int mappingJson = 65653;
constexpr int serverOs = 65835;

} // namespace

bool servingMachine(Call &call, Machine &machine)
{
    const Handle &handle = *call.handle();
    const std::string address = handle.settingText("RemoteServerAddr");
    if (call.sim().world.findMachine(address, machine))
        return true;
    const int64_t timeout = handle.settingInt("RemoteServerConnectionTimeout");
    // A negative time-out means no wait, and one above the cap is cut to it: 10000 with a cap of
    // 200 sleeps 200 ms. The cap must not be negative, as std::clamp needs ordered bounds.
    const int64_t waitMs = std::clamp<int64_t>(timeout, 0, call.sim().world.remoteTimeoutCapMs());
    call.unlocked([waitMs] { std::this_thread::sleep_for(std::chrono::milliseconds(waitMs)); });
    call.fail(Error::ServerUnreachable, "Сервер " + address + " недоступен");
    return false;
}

int utilMapping(Call &call)
{
    Machine machine;
    if (!servingMachine(call, machine))
        return -1;
    Handle &handle = *call.handle();
    const std::string name = handle.param(mappingName).asText();
    std::string text;
    // A text given through zorvsim_set_list_text wins over the world's own list, even for a name
    // the world does not know.
    if (const std::string *given = call.sim().control.listText(name)) {
        text = *given;
    } else if (name == "GuiParametersMapping") {
        text = call.sim().world.mappingText(machine);
    } else {
        Json::Value list;
        if (!call.sim().world.list(machine, name, list))
            return call.fail(Error::BadArgument, "Неизвестный справочник «" + name + "»");
        text = compactJson(list);
    }
    handle.params[mappingJson] = ParamValue::ofString(text);
    return call.succeed();
}

int remoteServerInfo(Call &call)
{
    Machine machine;
    if (!servingMachine(call, machine))
        return -1;
    call.handle()->params[serverOs] = ParamValue::ofString(call.sim().world.os(machine));
    return call.succeed();
}

int logWrite(Call &call, const wchar_t *tag, int level, const wchar_t *message)
{
    if (!tag || !message)
        return -1;
    const std::string line = toUtf8(tag) + "\t" + std::to_string(level) + "\t" + toUtf8(message) + "\n";
    // Recorded in memory before the file is tried, so the line is kept there even when this
    // function returns -1.
    call.sim().control.log(line);
    const char *path = std::getenv("ZORV10_LOG_FILE");
    if (!path || !*path)
        return 0;
    FILE *file = std::fopen(path, "ab");
    if (!file)
        return -1;
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered data may fail only at that point.
    return std::fclose(file) == 0 && written ? 0 : -1;
}

} // namespace sim
