// The one way the library parses JSON that came from outside (the driver core, a file).
#pragma once

#include <json/json.h>

#include <QString>
#include <cstddef>
#include <string>

// Parses text into root. False for a text that does not parse, including one nested deeper
// than the parser's stack limit (jsoncpp throws for that): such a text is simply not JSON.
// The reason, when asked for, is jsoncpp's own English text.
bool parseJsonText(const std::string &text, Json::Value &root, std::string *reason = nullptr);
bool parseJsonText(const QString &text, Json::Value &root, std::string *reason = nullptr);

// Where and why a text is not JSON, for a user: the reason in Russian, the line and the column
// (in characters, both from 1) where the parser stopped.
struct JsonFault {
    QString reason;
    int line = 0;
    int column = 0;
};
bool parseJsonText(const std::string &text, Json::Value &root, JsonFault *fault);

// Where a parse that failed stopped: the bytes [start, limit) of the token that jsoncpp stopped
// at, or thrown when it gave up by an exception (nested too deep), which tells no place.
struct JsonStop {
    bool thrown = false;
    std::size_t start = 0;
    std::size_t limit = 0;
};

// The same, except that a text which breaks off or goes wrong leaves in root what was parsed
// before the fault (a well-formed, possibly incomplete tree), for readers that show as much as
// they can.
bool parseJsonTextKeepingPartial(const std::string &text, Json::Value &root, std::string *reason = nullptr,
                                 JsonStop *stop = nullptr);
