// The 29 connection settings of a handle: their keys, kinds and defaults, and how given values
// are converted to those kinds.
#pragma once

#include <json/value.h>

#include <string>

namespace sim {

enum class SettingKind { Text, Int, Bool };

struct SettingKey {
    const char *key;
    SettingKind kind;
};

// The kind of a key, or null for a key that is not a setting.
const SettingKey *findSetting(const std::string &key);

// An object with all keys at their defaults.
Json::Value defaultSettings();

// A value converted to the key's kind; false when it cannot be (then out is untouched).
bool convertSetting(const SettingKey &setting, const Json::Value &in, Json::Value &out);
bool convertSettingText(const SettingKey &setting, const std::string &text, Json::Value &out);

} // namespace sim
