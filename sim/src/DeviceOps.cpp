// What a handle does with the device it is connected to: queries, device settings, drawer.
#include "Errors.h"
#include "Operations.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <algorithm>
#include <utility>

namespace sim {

namespace {

constexpr int queryKind = 65587;
constexpr int queryConfiguration = 65609;
constexpr int modelNumber = 65544;
constexpr int fiscalMode = 65591;
constexpr int blocked = 65708;
constexpr int deviceName = 65603;
constexpr int serialNumber = 65559;
constexpr int version = 65604;
constexpr int settingNumber = 65650;
constexpr int settingValue = 65651;

// The device of the handle's open connection; null (and the call failed) without one. Members
// are read through const references: reading must not add them to the world.
Json::Value *connectedDevice(Call &call)
{
    Handle &handle = *call.handle();
    if (!handle.connection) {
        call.fail(Error::NotOpen, "Соединение с ККТ не установлено");
        return nullptr;
    }
    Json::Value *device = call.sim().world.device(handle.connection->device);
    if (!device)
        call.fail(Error::NoConnection, "Нет связи с ККТ");
    return device;
}

bool listed(const Json::Value &numbers, int64_t number)
{
    return numbers.isArray() && std::any_of(numbers.begin(), numbers.end(), [number](const Json::Value &n) {
               return intOf(n, INT64_MIN) == number;
           });
}

// The device's entry for the setting that 65650 names; null (and the call failed) when the
// device has none or refuses it.
const Json::Value *deviceSetting(Call &call, const Json::Value &device, const char *refusals,
                                 const std::string &refusal)
{
    const int64_t number = call.handle()->param(settingNumber).asInt64();
    const std::string key = std::to_string(number);
    if (listed(device[refusals], number)) {
        call.fail(Error::SettingRefused, refusal + " " + key + " запрещено");
        return nullptr;
    }
    const Json::Value &settings = device["settings"];
    if (!settings.isObject() || !settings.isMember(key)) {
        call.fail(Error::SettingRefused, "Настройка " + key + " не поддерживается ККТ");
        return nullptr;
    }
    return &settings[key];
}

} // namespace

int queryData(Call &call)
{
    const Json::Value *device = connectedDevice(call);
    if (!device)
        return -1;
    if (boolOf((*device)["queryFails"]))
        return call.fail(Error::NoConnection, "Нет связи с ККТ");
    Handle &handle = *call.handle();
    const uint32_t kind = handle.param(queryKind).asUInt();
    if (kind == 0) {
        handle.params[modelNumber] = ParamValue::ofInt(intOf((*device)["model"]));
        handle.params[fiscalMode] = ParamValue::ofBool(boolOf((*device)["fiscal"]));
        handle.params[blocked] = ParamValue::ofBool(boolOf((*device)["blocked"]));
        handle.params[deviceName] = ParamValue::ofString(textOf((*device)["name"]));
        handle.params[serialNumber] = ParamValue::ofString(textOf((*device)["serial"]));
        handle.params[version] = ParamValue::ofString(textOf((*device)["version"]));
    } else if (kind == 2) {
        const bool configuration = handle.param(queryConfiguration).asUInt() == 1;
        handle.params[version] = ParamValue::ofString(textOf((*device)[configuration ? "configuration" : "version"]));
    } else {
        return call.fail(Error::BadArgument, "Неизвестный вид запроса " + std::to_string(kind));
    }
    return call.succeed();
}

int readDeviceSetting(Call &call)
{
    const Json::Value *device = connectedDevice(call);
    if (!device)
        return -1;
    const Json::Value *entry = deviceSetting(call, *device, "refuseRead", "Чтение настройки");
    if (!entry)
        return -1;
    call.handle()->params[settingValue] = ParamValue::fromWorld(*entry);
    return call.succeed();
}

int writeDeviceSetting(Call &call)
{
    const Json::Value *device = connectedDevice(call);
    if (!device)
        return -1;
    const Json::Value *entry = deviceSetting(call, *device, "refuseWrite", "Запись настройки");
    if (!entry)
        return -1;
    Handle &handle = *call.handle();
    ParamValue value = handle.param(settingValue);
    if (!value.isSet())
        return call.fail(Error::BadArgument, "Не задано значение настройки");
    // A colour travels as an integer; it stays a colour.
    if (value.kind == ParamValue::Kind::Int && ParamValue::fromWorld(*entry).kind == ParamValue::Kind::Color)
        value.kind = ParamValue::Kind::Color;
    handle.connection->staged[std::to_string(handle.param(settingNumber).asInt64())] = value;
    return call.succeed();
}

namespace {

// With ZORV10_SIM_WORLD_KEEP set, a commit (or a drawer opened) writes the world back into the file it came from, so
// that the next process (a second run of a command-line tool) finds the device as it was left.
// The file is replaced whole: written beside it, then renamed over it.
void keepWorldFile(const Json::Value &world)
{
    const char *keep = std::getenv("ZORV10_SIM_WORLD_KEEP");
    const char *path = std::getenv("ZORV10_SIM_WORLD");
    if (!keep || !*keep || !path || !*path)
        return;
    const std::string written = std::string(path) + ".new";
    {
        std::ofstream file(written, std::ios::binary | std::ios::trunc);
        file << styledJson(world);
        if (!file.flush())
            return;
    }
    std::rename(written.c_str(), path);
}

} // namespace

int commitSettings(Call &call)
{
    Json::Value *device = connectedDevice(call);
    if (!device)
        return -1;
    auto &staged = call.handle()->connection->staged;
    if (boolOf(std::as_const(*device)["commitFails"])) {
        staged.clear();
        return call.fail(Error::CommitFailed, "Не удалось применить настройки ККТ");
    }
    for (const auto &entry : staged)
        (*device)["settings"][entry.first] = entry.second.toWorld();
    staged.clear();
    keepWorldFile(call.sim().world.root());
    return call.succeed();
}

int openDrawer(Call &call)
{
    Json::Value *device = connectedDevice(call);
    if (!device)
        return -1;
    if (!boolOf(std::as_const(*device)["drawer"], true))
        return call.fail(Error::NoDrawer, "Денежный ящик не подключен");
    (*device)["drawerOpenings"] = Json::Int64(intOf(std::as_const(*device)["drawerOpenings"]) + 1);
    keepWorldFile(call.sim().world.root());
    return call.succeed();
}

} // namespace sim
