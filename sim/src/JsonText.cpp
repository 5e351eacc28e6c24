// JSON texts of the simulated driver core.
#include "JsonText.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

namespace sim {

std::string compactJson(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

std::string styledJson(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value) + "\n";
}

bool parseJson(const std::string &text, Json::Value &out, std::string *errors)
{
    Json::CharReaderBuilder builder;
    std::string messages;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Parsing into a local value leaves the caller's out unchanged when the text is refused.
    Json::Value value;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &messages)) {
        if (errors)
            *errors = messages;
        return false;
    }
    out = value;
    return true;
}

} // namespace sim
