// Writes JSON text laid out byte for byte as jsoncpp's Json::StyledWriter lays out the same
// values (three-space indentation, " : " after each name, non-ASCII and control characters as
// \u escapes, a line break at the end), straight into one buffer, without building a value
// tree first: an export of hundreds of thousands of parameters is written at the speed of the disk.
#pragma once

#include "params/TextBuffer.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class StyledJsonWriter
{
public:
    // Objects and members come as the caller gives them: the members of each object must come
    // in ascending byte order of their names, each name once, as jsoncpp's objects hold them.
    void beginObject();
    void endObject();
    // The name must hold no zero byte (jsoncpp writes a name up to its first one).
    void name(std::string_view memberName);
    void value(std::int64_t number);
    void value(std::uint64_t number);
    void value(int number) { value(static_cast<std::int64_t>(number)); }
    void value(unsigned number) { value(static_cast<std::uint64_t>(number)); }
    void value(double number);
    void value(bool flag);
    // UTF-8 bytes; any bytes are taken, as jsoncpp takes them.
    void value(std::string_view text);
    // UTF-16 text, written as its UTF-8 conversion would be, without converting it first.
    void value(std::u16string_view text);
    // A member whose name needs no escape (a number in decimal) with its value, in one step.
    void plainMember(std::string_view memberName, std::int64_t number);
    void plainMember(std::string_view memberName, std::u16string_view text);
    void reserve(std::size_t bytes) { m_text.reserve(bytes); }

    // The whole document, ended by a line break; the writer is empty afterwards.
    QByteArray takeBytes();
    std::string take();

private:
    char *room(std::size_t bytes) { return m_text.room(bytes); }
    void used(const char *end) { m_text.used(end); }
    char *memberStart(char *out, std::string_view memberName);
    char *newLine(char *out) const;
    void quoted(std::string_view text);

    TextBuffer m_text;
    // Per open object: whether it has a member yet.
    std::vector<bool> m_hasMember;
};
