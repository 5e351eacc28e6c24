// Typed parameter values and the conversions between them.
#include "ParamValue.h"

#include "Text.h"

#include <cmath>
#include <limits>

namespace sim {

namespace {

// Converts values between the kinds a parameter can hold, and to and from the world's JSON form.
// The of... functions set the kind together with its one matching field, and the getters switch on
// the kind to pick the field to read, so the two must stay in step. fromWorld first takes the JSON
// value by its own kind, then uses the getters to bring it to the declared type. Doubles become
// integers through one helper that turns NaN into 0 and limits values outside the int64_t range,
// since a plain cast of those is undefined.
int64_t truncated(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int64_t>::min()))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

ParamValue fromJsonKind(const Json::Value &v)
{
    if (v.isBool())
        return ParamValue::ofBool(v.asBool());
    // The order matters: jsoncpp's isDouble is also true for integers, so they must be caught
    // first. A whole real such as 2.0 passes isInt64 as well and becomes an Int.
    if (v.isInt64())
        return ParamValue::ofInt(v.asInt64());
    if (v.isUInt64())
        return ParamValue::ofInt(static_cast<int64_t>(v.asUInt64()));
    if (v.isDouble())
        return ParamValue::ofDouble(v.asDouble());
    if (v.isString())
        return ParamValue::ofString(v.asString());
    return {};
}

} // namespace

ParamValue ParamValue::ofInt(int64_t v)
{
    ParamValue p;
    p.kind = Kind::Int;
    p.integer = v;
    return p;
}

ParamValue ParamValue::ofDouble(double v)
{
    ParamValue p;
    p.kind = Kind::Double;
    p.real = v;
    return p;
}

ParamValue ParamValue::ofBool(bool v)
{
    ParamValue p;
    p.kind = Kind::Bool;
    p.flag = v;
    return p;
}

ParamValue ParamValue::ofString(std::string v)
{
    ParamValue p;
    p.kind = Kind::String;
    p.text = std::move(v);
    return p;
}

int64_t ParamValue::asInt64() const
{
    switch (kind) {
    case Kind::Int:
    case Kind::Color: return integer;
    case Kind::Double: return truncated(real);
    case Kind::Bool: return flag ? 1 : 0;
    case Kind::String: {
        int64_t i = 0;
        double d = 0;
        // Whole numbers are tried first because a double would lose digits above 2^53:
        // 9007199254740993 would become 9007199254740992. Text that is no number at all gives 0.
        if (parseInteger(text, i))
            return i;
        return parseDouble(text, d) ? truncated(d) : 0;
    }
    case Kind::None: break;
    }
    return 0;
}

uint32_t ParamValue::asUInt() const
{
    // Keeps the low 32 bits, so -1 reads as 4294967295 and 4294967297 reads as 1.
    return static_cast<uint32_t>(asInt64());
}

double ParamValue::asDouble() const
{
    switch (kind) {
    case Kind::Int:
    case Kind::Color: return static_cast<double>(integer);
    case Kind::Double: return real;
    case Kind::Bool: return flag ? 1 : 0;
    case Kind::String: {
        double d = 0;
        return parseDouble(text, d) ? d : 0;
    }
    case Kind::None: break;
    }
    return 0;
}

bool ParamValue::asBool() const
{
    switch (kind) {
    case Kind::Int:
    case Kind::Color: return integer != 0;
    case Kind::Double: return real != 0;
    case Kind::Bool: return flag;
    // Besides "true", text counts as true when it reads as a number other than 0.
    case Kind::String: return text == "true" || asDouble() != 0;
    case Kind::None: break;
    }
    return false;
}

std::string ParamValue::asText() const
{
    switch (kind) {
    case Kind::Int:
    case Kind::Color: return std::to_string(integer);
    case Kind::Double: return formatDouble(real);
    case Kind::Bool: return flag ? "1" : "0";
    case Kind::String: return text;
    case Kind::None: break;
    }
    return {};
}

ParamValue ParamValue::fromWorld(const Json::Value &entry)
{
    if (!entry.isObject() || !entry.isMember("type"))
        return fromJsonKind(entry);
    const std::string type = entry["type"].isString() ? entry["type"].asString() : std::string();
    // A missing "value" reads as null and gives an unset value, which the typed branches below
    // turn into 0, false or "".
    const ParamValue plain = fromJsonKind(entry["value"]);
    if (type == "int")
        return ofInt(plain.asInt64());
    // The declared type restores what fromJsonKind cannot tell: a value of 2.0 arrives as an Int
    // and becomes a Double again.
    if (type == "double")
        return ofDouble(plain.asDouble());
    if (type == "bool")
        return ofBool(plain.asBool());
    if (type == "string")
        return ofString(plain.asText());
    if (type == "color") {
        // A colour is stored like an integer and differs only in its kind, which toWorld needs to
        // write "color" back.
        ParamValue p = ofInt(plain.asInt64());
        p.kind = Kind::Color;
        return p;
    }
    return plain;
}

Json::Value ParamValue::toWorld() const
{
    Json::Value entry(Json::objectValue);
    switch (kind) {
    case Kind::Int: entry["type"] = "int"; entry["value"] = Json::Int64(integer); break;
    case Kind::Color: entry["type"] = "color"; entry["value"] = Json::Int64(integer); break;
    case Kind::Double: entry["type"] = "double"; entry["value"] = real; break;
    case Kind::Bool: entry["type"] = "bool"; entry["value"] = flag; break;
    case Kind::String: entry["type"] = "string"; entry["value"] = text; break;
    // An unset value gives an empty object, which fromWorld reads back as unset because it has no
    // "type".
    case Kind::None: break;
    }
    return entry;
}

} // namespace sim
