// Keys, kinds and defaults of a handle's connection settings.
#include "HandleSettings.h"

#include "Text.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace sim {

namespace {

// Holds the fixed table of connection settings and turns given values into each setting's kind.
// findSetting looks a key up in the table, defaultSettings copies the table's values into a new
// object, and the two convert functions take the SettingKey that findSetting returned. setSettings
// passes JSON values to convertSetting, while setSingleSetting passes plain text to
// convertSettingText. Both return false for a value that does not fit and write the result only on
// success.
struct Default {
    SettingKey key;
    Json::Value value;
};

const std::vector<Default> &table()
{
    // Built once, on the first call, and constant afterwards. findSetting hands out pointers into
    // this vector, so it must not grow or be rebuilt while the process runs.
    static const std::vector<Default> defaults = {
        {{"RemoteServerAddr", SettingKind::Text}, ""},
        {{"RemoteServerConnectionTimeout", SettingKind::Int}, 10000},
        {{"Model", SettingKind::Int}, 500},
        {{"Port", SettingKind::Int}, 1},
        {{"ComFile", SettingKind::Text}, ""},
        {{"UsbDevicePath", SettingKind::Text}, ""},
        {{"BaudRate", SettingKind::Int}, 115200},
        {{"Bits", SettingKind::Int}, 8},
        {{"StopBits", SettingKind::Int}, 0},
        {{"Parity", SettingKind::Int}, 0},
        {{"UserPassword", SettingKind::Text}, ""},
        {{"AccessPassword", SettingKind::Text}, ""},
        {{"IPAddress", SettingKind::Text}, ""},
        {{"IPPort", SettingKind::Int}, 5555},
        {{"MACAddress", SettingKind::Text}, ""},
        {{"OfdChannel", SettingKind::Int}, 0},
        {{"ScriptsPath", SettingKind::Text}, ""},
        {{"UseDocumentsJournal", SettingKind::Bool}, false},
        {{"DocumentsJournalPath", SettingKind::Text}, ""},
        {{"AutoReconnect", SettingKind::Bool}, true},
        {{"InvertCashDrawerStatus", SettingKind::Bool}, false},
        {{"ValidateMarksWithFnmOnly", SettingKind::Bool}, false},
        {{"AutoMeasurementUnit", SettingKind::Bool}, false},
        {{"SilentReboot", SettingKind::Int}, 0},
        {{"AutoTimeSync", SettingKind::Bool}, false},
        {{"AutoTimeSyncTime", SettingKind::Int}, 15},
        {{"MergeReceiptItems", SettingKind::Int}, 0},
        {{"TimeZone", SettingKind::Int}, 2},
        {{"UseCommodityNameForAdvance", SettingKind::Bool}, false},
    };
    return defaults;
}

} // namespace

const SettingKey *findSetting(const std::string &key)
{
    // The comparison is by content and case-sensitive, so "port" does not find "Port".
    for (const Default &d : table()) {
        if (key == d.key.key)
            return &d.key;
    }
    return nullptr;
}

Json::Value defaultSettings()
{
    Json::Value settings(Json::objectValue);
    for (const Default &d : table())
        settings[d.key.key] = d.value;
    return settings;
}

bool convertSetting(const SettingKey &setting, const Json::Value &in, Json::Value &out)
{
    switch (setting.kind) {
    case SettingKind::Text:
        if (!in.isString())
            return false;
        out = in.asString();
        return true;
    case SettingKind::Int:
        // An unsigned value is taken only up to INT64_MAX, because a larger one would turn
        // negative in the cast.
        if (in.isInt64() || (in.isUInt64() && in.asUInt64() <= INT64_MAX)) {
            out = Json::Int64(in.isInt64() ? in.asInt64() : static_cast<int64_t>(in.asUInt64()));
            return true;
        }
        // A double must be a whole number: 3.0 passes, 3.5 is refused. Below 1e15 a double still
        // holds whole numbers exactly.
        if (in.isDouble() && std::floor(in.asDouble()) == in.asDouble() && std::fabs(in.asDouble()) < 1e15) {
            out = Json::Int64(static_cast<int64_t>(in.asDouble()));
            return true;
        }
        // Numbers may also come as JSON strings, so "115200" for BaudRate ends as the integer
        // 115200.
        return in.isString() && convertSettingText(setting, in.asString(), out);
    case SettingKind::Bool:
        if (in.isBool()) {
            out = in.asBool();
            return true;
        }
        // Only 0 and 1 stand in for a JSON boolean. A string such as "true" is refused here,
        // although convertSettingText accepts it.
        if (in.isIntegral() && (in.asInt64() == 0 || in.asInt64() == 1)) {
            out = in.asInt64() == 1;
            return true;
        }
        return false;
    }
    return false;
}

bool convertSettingText(const SettingKey &setting, const std::string &text, Json::Value &out)
{
    switch (setting.kind) {
    case SettingKind::Text:
        out = text;
        return true;
    case SettingKind::Int: {
        int64_t value = 0;
        if (!parseInteger(text, value))
            return false;
        out = Json::Int64(value);
        return true;
    }
    case SettingKind::Bool:
        // The spellings are exact: "True" or "yes" match neither list and are refused.
        if (text == "true" || text == "1") {
            out = true;
            return true;
        }
        if (text == "false" || text == "0") {
            out = false;
            return true;
        }
        return false;
    }
    return false;
}

} // namespace sim
