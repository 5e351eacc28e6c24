// The state of one driver handle: settings, parameters, last error and device connection.
#pragma once

#include "ParamValue.h"
#include "World.h"

#include <json/value.h>

#include <map>
#include <optional>
#include <string>

namespace sim {

struct Connection {
    DeviceRef device;
    int socket = -1;                      // TCP/IP channels only
    std::string port;                     // the port it holds: machine and channel; empty for none
    std::map<std::string, ParamValue> staged; // device setting number → value to commit
};

struct Handle {
    int id = 0;
    Json::Value settings;                        // all settings keys, typed
    std::optional<std::string> settingsText;     // given by zorvsim_set_settings_text, until set_settings
    std::map<std::string, Json::Value> pending;  // single settings not yet applied
    std::map<int, ParamValue> params;
    int errorCode = 0;
    std::string errorDescription; // UTF-8
    std::optional<Connection> connection;

    const ParamValue &param(int number) const;
    std::string settingText(const char *key) const;
    int64_t settingInt(const char *key) const;
};

} // namespace sim
