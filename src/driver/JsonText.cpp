/*
 * Parses JSON with jsoncpp and, on failure, tells why and where in one of two forms. parse()
 * serves callers who want jsoncpp's own English text, a byte range or the partial tree. The
 * JsonFault overload serves a user: it takes the first error, has russianReason() word it and
 * locate() turn its byte offset into line and column. Nesting too deep arrives as an exception
 * without a position, so tooDeepOffset() scans the text again to find it.
 */
#include "JsonText.h"

#include <QCoreApplication>

#include <cstddef>
#include <exception>
#include <string_view>
#include <vector>

namespace {

// jsoncpp's reader refuses to go deeper than this many nested values.
constexpr std::size_t kReaderDepthLimit = 1000;

// reason and stop may be null and are written only on failure; a parse that succeeds leaves them
// as the caller set them.
bool parse(const std::string &text, Json::Value &root, std::string *reason, bool keepPartial, JsonStop *stop = nullptr)
{
    try {
        Json::Reader reader;
        // The range form parses in place; the text form would copy the whole document first.
        if (reader.parse(text.data(), text.data() + text.size(), root, false))
            return true;
        if (reason)
            *reason = reader.getFormattedErrorMessages();
        if (stop) {
            const std::vector<Json::Reader::StructuredError> errors = reader.getStructuredErrors();
            // With no structured error to point at, the stop is an empty range at the end of the
            // text.
            stop->start = errors.empty() ? text.size() : static_cast<std::size_t>(errors.front().offset_start);
            stop->limit = errors.empty() ? text.size() : static_cast<std::size_t>(errors.front().offset_limit);
        }
    } catch (const std::exception &e) {
        if (reason)
            *reason = e.what();
        // start and limit are left alone here, so a caller must look at thrown before using them.
        if (stop)
            stop->thrown = true;
    }
    // The reader fills root as it goes, so a failed parse leaves a partial tree that is dropped
    // unless the caller asked to keep it.
    if (!keepPartial)
        root = Json::Value();
    return false;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("JsonText", text);
}

// jsoncpp's messages, which it words in English only.
QString russianReason(const std::string &message)
{
    struct Known {
        std::string_view english;
        const char *russian;
    };
    // Messages are compared whole, so one that jsoncpp words differently falls through to the
    // general text at the end. The macro only marks the string for translation; the lookup happens
    // when an entry matches.
    static const Known known[] = {
        {"Syntax error: value, object or array expected.", QT_TRANSLATE_NOOP("JsonText", "ожидается значение, объект или массив")},
        {"Missing '}' or object member name", QT_TRANSLATE_NOOP("JsonText", "ожидается имя члена объекта или «}»")},
        {"Missing ':' after object member name", QT_TRANSLATE_NOOP("JsonText", "после имени члена объекта нет «:»")},
        {"Missing ',' or '}' in object declaration", QT_TRANSLATE_NOOP("JsonText", "в объекте ожидается «,» или «}»")},
        {"Missing ',' or ']' in array declaration", QT_TRANSLATE_NOOP("JsonText", "в массиве ожидается «,» или «]»")},
        {"Empty escape sequence in string", QT_TRANSLATE_NOOP("JsonText", "строка обрывается на обратной косой черте")},
        {"Bad escape sequence in string", QT_TRANSLATE_NOOP("JsonText", "в строке неверная последовательность после «\\»")},
        {"Bad unicode escape sequence in string: four digits expected.",
         QT_TRANSLATE_NOOP("JsonText", "в строке после «\\u» нет четырёх цифр")},
        {"Bad unicode escape sequence in string: hexadecimal digit expected.",
         QT_TRANSLATE_NOOP("JsonText", "в строке после «\\u» не шестнадцатеричная цифра")},
        {"additional six characters expected to parse unicode surrogate pair.",
         QT_TRANSLATE_NOOP("JsonText", "в строке нет второй половины суррогатной пары «\\u»")},
        {"expecting another \\u token to begin the second half of a unicode surrogate pair",
         QT_TRANSLATE_NOOP("JsonText", "в строке нет второй половины суррогатной пары «\\u»")},
    };
    for (const Known &entry : known) {
        if (message == entry.english)
            return QCoreApplication::translate("JsonText", entry.russian);
    }
    // "'<token>' is not a number."
    const std::string_view notNumber = "' is not a number.";
    // The size test demands at least one character between the quotes. For "'1.2.3' is not a
    // number." the message has 24 characters and the ending 18, so 24 - 18 - 1 = 5 characters are
    // taken from index 1: 1.2.3.
    if (message.size() > notNumber.size() + 1 && message.front() == '\''
        && std::string_view(message).substr(message.size() - notNumber.size()) == notNumber)
        return tr("«%1» не число").arg(QString::fromStdString(message.substr(1, message.size() - notNumber.size() - 1)));
    return tr("ошибка синтаксиса");
}

// Line and column of a byte offset as an editor counts them: "\n", "\r\n" and "\r" end a line,
// a column is a character, not a byte.
void locate(const std::string &text, std::size_t offset, JsonFault *fault)
{
    int line = 1;
    int column = 1;
    // An offset beyond the text counts as its end.
    const std::size_t end = offset < text.size() ? offset : text.size();
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r') {
            // UTF-8 continuation bytes (10xxxxxx) are passed over, so a two-byte Cyrillic letter
            // moves the column by one.
            ++column;
        }
    }
    fault->line = line;
    fault->column = column;
}

// Where the value lies that the reader would not go down to: the first one at its depth limit.
std::size_t tooDeepOffset(const std::string &text)
{
    // Counts open brackets without checking that they match, which is enough to find a depth.
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':')
            continue;
        if (c == '}' || c == ']') {
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        // Tested before the bracket is counted: in a run of 1001 "[" the first 1000 bring depth to
        // 1000, and the last one, at offset 1000, is returned.
        if (depth >= kReaderDepthLimit)
            return i;
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
    }
    // Nothing lies that deep, so the end of the text stands for the place.
    return text.size();
}

} // namespace

bool parseJsonText(const std::string &text, Json::Value &root, std::string *reason)
{
    return parse(text, root, reason, false);
}

bool parseJsonText(const QString &text, Json::Value &root, std::string *reason)
{
    return parseJsonText(text.toStdString(), root, reason);
}

bool parseJsonText(const std::string &text, Json::Value &root, JsonFault *fault)
{
    // fault must not be null, since each failing path writes through it; on success it is left
    // untouched.
    try {
        Json::Reader reader;
        if (reader.parse(text.data(), text.data() + text.size(), root, false))
            return true;
        const std::vector<Json::Reader::StructuredError> errors = reader.getStructuredErrors();
        if (!errors.empty()) {
            // Only the first error is told, though the reader may list several.
            fault->reason = russianReason(errors.front().message);
            locate(text, static_cast<std::size_t>(errors.front().offset_start), fault);
        } else {
            fault->reason = tr("ошибка синтаксиса");
            locate(text, text.size(), fault);
        }
    } catch (const Json::Exception &) {
        // What the reader throws: nesting beyond its limit.
        fault->reason = tr("вложенность глубже %1 уровней").arg(qulonglong(kReaderDepthLimit));
        locate(text, tooDeepOffset(text), fault);
    } catch (const std::exception &) {
        // This handler has to come after the one for Json::Exception, which derives from
        // std::exception and would otherwise be caught here, losing the depth message.
        fault->reason = tr("ошибка синтаксиса");
        locate(text, text.size(), fault);
    }
    // All failing paths meet here, so root never keeps a partial tree in this overload.
    root = Json::Value();
    return false;
}

bool parseJsonTextKeepingPartial(const std::string &text, Json::Value &root, std::string *reason, JsonStop *stop)
{
    return parse(text, root, reason, true, stop);
}
