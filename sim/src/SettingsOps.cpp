// A handle's connection settings: the whole JSON text, single settings and their validation.
#include "Errors.h"
#include "HandleSettings.h"
#include "Operations.h"
#include "Text.h"

namespace sim {

namespace {

// Model and Port must be keys of the lists of the machine that will serve the handle. A server
// the world does not know cannot be asked; open and the lists report it then.
bool validate(Call &call, const Json::Value &settings, std::string &error)
{
    Machine machine;
    if (!call.sim().world.findMachine(textOf(settings["RemoteServerAddr"]), machine))
        return true;
    const std::string model = std::to_string(intOf(settings["Model"]));
    if (!call.sim().world.listHasKey(machine, "Model", model)) {
        error = "Модель ККТ " + model + " не поддерживается";
        return false;
    }
    const std::string port = std::to_string(intOf(settings["Port"]));
    if (!call.sim().world.listHasKey(machine, "Port", port)) {
        error = "Способ связи " + port + " не поддерживается";
        return false;
    }
    return true;
}

int adopt(Call &call, const Json::Value &settings)
{
    std::string error;
    if (!validate(call, settings, error))
        return call.fail(Error::BadSettings, "Некорректные настройки: " + error);
    call.handle()->settings = settings;
    call.handle()->settingsText.reset();
    return call.succeed();
}

} // namespace

int getSettings(Call &call, wchar_t *buffer, int size)
{
    call.succeed();
    const Handle &handle = *call.handle();
    return writeText(call, handle.settingsText ? *handle.settingsText : styledJson(handle.settings), buffer, size);
}

int setSettings(Call &call, const wchar_t *text)
{
    if (!text)
        return call.fail(Error::BadArgument, "Не переданы настройки");
    Json::Value given;
    if (!parseJson(toUtf8(text), given) || !given.isObject())
        return call.fail(Error::BadSettings, "Некорректные настройки: ожидается объект JSON");
    // Keys left out keep their values; keys that are not settings are ignored.
    Json::Value settings = call.handle()->settings;
    for (const std::string &key : given.getMemberNames()) {
        const SettingKey *setting = findSetting(key);
        if (!setting && call.sim().control.keepUnknownSettings())
            settings[key] = given[key];
        if (setting && !convertSetting(*setting, given[key], settings[key]))
            return call.fail(Error::BadSettings, "Некорректные настройки: недопустимое значение «" + key + "»");
    }
    return adopt(call, settings);
}

int setSingleSetting(Call &call, const wchar_t *key, const wchar_t *value)
{
    const std::string name = toUtf8(key);
    const SettingKey *setting = findSetting(name);
    if (!setting)
        return call.fail(Error::BadArgument, "Неизвестная настройка «" + name + "»");
    Json::Value converted;
    if (!convertSettingText(*setting, toUtf8(value), converted))
        return call.fail(Error::BadSettings, "Некорректное значение настройки «" + name + "»");
    call.handle()->pending[name] = converted;
    return call.succeed();
}

int applySingleSettings(Call &call)
{
    Handle &handle = *call.handle();
    Json::Value settings = handle.settings;
    for (const auto &entry : handle.pending)
        settings[entry.first] = entry.second;
    // Refused or not, what was staged is used up.
    handle.pending.clear();
    return adopt(call, settings);
}

} // namespace sim
