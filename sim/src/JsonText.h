// JSON texts of the simulated driver core, UTF-8 kept as it is.
#pragma once

#include <json/value.h>

#include <string>

namespace sim {

std::string compactJson(const Json::Value &value);
// Three-space indentation, one member per line, a line break at the end.
std::string styledJson(const Json::Value &value);
// False unless the text is a JSON document; out holds it then.
bool parseJson(const std::string &text, Json::Value &out, std::string *errors = nullptr);

} // namespace sim
