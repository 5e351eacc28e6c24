// What the parameter mapping's text is before either reading takes it, and where the JSON
// library's parse of it stopped.
#include "MappingReader.h"
#include "MappingEscapes.h"

#include <algorithm>
#include <cstring>
#include <sstream>

using namespace mapping;

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

size_t mappingTextStart(const std::string &text)
{
    const size_t length = sizeof(kByteOrderMark) - 1;
    return text.compare(0, length, kByteOrderMark) == 0 ? length : 0;
}

bool replaceLoneSurrogates(std::string &text)
{
    // Strings and comments are told apart as the JSON library's reader tells them; up to its
    // first fault, that is exactly where its strings are.
    bool replaced = false;
    char *at = &text[0];
    char *const end = at + text.size();
    while (at < end) {
        const char c = *at++;
        if (c == '/' && at < end && *at == '*') {
            const size_t close = text.find("*/", static_cast<size_t>(at + 1 - text.data()));
            at = close == std::string::npos ? end : &text[close + 2];
        } else if (c == '/' && at < end && *at == '/') {
            while (at < end && *at != '\n' && *at != '\r')
                ++at;
        } else if (c == '"') {
            while (at < end && *at != '"') {
                if (*at != '\\') {
                    ++at;
                    continue;
                }
                unsigned code = 0;
                unsigned low = 0;
                if (!unicodeEscape(at, end, &code)) {
                    // The library takes the character after a backslash as part of the string.
                    at += std::min<std::ptrdiff_t>(2, end - at);
                    continue;
                }
                if (isHighSurrogate(code) && unicodeEscape(at + 6, end, &low) && isLowSurrogate(low)) {
                    at += 12;
                    continue;
                }
                if (isHighSurrogate(code) || isLowSurrogate(code)) {
                    std::memcpy(at + 2, "fffd", 4);
                    replaced = true;
                }
                at += 6;
            }
            if (at < end)
                ++at; // '"'
        }
    }
    return replaced;
}

namespace {

// A strict JSON number, as the one-pass reader takes one.
bool isJsonNumber(const std::string &token)
{
    size_t at = token.compare(0, 1, "-") == 0 ? 1 : 0;
    const auto digits = [&] {
        const size_t first = at;
        while (at < token.size() && token[at] >= '0' && token[at] <= '9')
            ++at;
        return at != first;
    };
    if (!digits())
        return false;
    if (at < token.size() && token[at] == '.') {
        ++at;
        if (!digits())
            return false;
    }
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        if (!digits())
            return false;
    }
    return at == token.size();
}

bool onlySpacesFrom(const std::string &text, size_t at)
{
    return text.find_first_not_of(" \t\r\n", at) == std::string::npos;
}

} // namespace

MappingStop mappingStopAt(const std::string &text, size_t start, size_t limit)
{
    MappingStop stop;
    start = std::min(start, text.size());
    limit = std::min(std::max(limit, start), text.size());
    const std::string token = text.substr(start, limit - start);
    double value = 0;
    // A number that no double holds comes first: it may be the last thing of the text.
    if (isJsonNumber(token) && !(std::istringstream(token) >> value))
        stop.fault = MappingFault::NumberOutOfRange;
    else if (limit == text.size() || onlySpacesFrom(text, start))
        stop.fault = MappingFault::CutOff;
    else
        stop.fault = MappingFault::Syntax;
    if (stop.fault == MappingFault::NumberOutOfRange)
        stop.token = token;
    stop.placed = true;
    stop.line = 1;
    size_t lineStart = 0;
    for (size_t at = text.find('\n'); at < start; at = text.find('\n', at + 1)) {
        ++stop.line;
        lineStart = at + 1;
    }
    // In characters: the bytes that begin one.
    stop.column = 1 + static_cast<int>(std::count_if(text.begin() + static_cast<std::ptrdiff_t>(lineStart),
        text.begin() + static_cast<std::ptrdiff_t>(start), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    return stop;
}
