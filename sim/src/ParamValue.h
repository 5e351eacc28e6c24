// One typed value of a handle's parameter or a device setting, readable with every getter.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace sim {

struct ParamValue {
    enum class Kind { None, Int, Double, Bool, String, Color };

    Kind kind = Kind::None;
    int64_t integer = 0; // Int and Color
    double real = 0;
    bool flag = false;
    std::string text; // UTF-8

    static ParamValue ofInt(int64_t v);
    static ParamValue ofDouble(double v);
    static ParamValue ofBool(bool v);
    static ParamValue ofString(std::string v);

    bool isSet() const { return kind != Kind::None; }

    // Conversions of the getters; a value never set reads as 0, false or "".
    uint32_t asUInt() const;
    int64_t asInt64() const;
    double asDouble() const;
    bool asBool() const;
    std::string asText() const;

    // A device setting as the world holds it: {"type": ..., "value": ...}. A plain JSON value
    // (no "type") is taken by its own kind.
    static ParamValue fromWorld(const Json::Value &entry);
    Json::Value toWorld() const;
};

} // namespace sim
