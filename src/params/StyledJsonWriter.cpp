#include "StyledJsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kIndent = 3;
constexpr unsigned kReplacement = 0xFFFD;

// One code point from UTF-8 at s, advancing s past all but its last byte, with the same
// answers for broken sequences as jsoncpp's writer gives (it escapes what it decodes).
unsigned decodeUtf8(const char *&s, const char *end)
{
    const unsigned first = static_cast<unsigned char>(*s);
    if (first < 0x80)
        return first;
    const auto next = [s](int i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])) & 0x3F; };
    if (first < 0xE0) {
        if (end - s < 2)
            return kReplacement;
        const unsigned c = ((first & 0x1F) << 6) | next(1);
        s += 1;
        return c < 0x80 ? kReplacement : c;
    }
    if (first < 0xF0) {
        if (end - s < 3)
            return kReplacement;
        const unsigned c = ((first & 0x0F) << 12) | (next(1) << 6) | next(2);
        s += 2;
        if (c >= 0xD800 && c <= 0xDFFF)
            return kReplacement;
        return c < 0x800 ? kReplacement : c;
    }
    if (first < 0xF8) {
        if (end - s < 4)
            return kReplacement;
        const unsigned c = ((first & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) | next(3);
        s += 3;
        return c < 0x10000 ? kReplacement : c;
    }
    return kReplacement;
}

void appendEscape(std::string &out, unsigned unit)
{
    static const char digits[] = "0123456789abcdef";
    const char escape[6] = {'\\', 'u', digits[(unit >> 12) & 0xF], digits[(unit >> 8) & 0xF], digits[(unit >> 4) & 0xF],
                            digits[unit & 0xF]};
    out.append(escape, sizeof escape);
}

template <typename Number> void appendInteger(std::string &out, Number number)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

} // namespace

void StyledJsonWriter::newLine()
{
    m_text += '\n';
    m_text.append(m_hasMember.size() * kIndent, ' ');
}

void StyledJsonWriter::beginObject()
{
    m_text += '{';
    m_hasMember.push_back(false);
}

void StyledJsonWriter::endObject()
{
    const bool any = m_hasMember.back();
    m_hasMember.pop_back();
    // An empty object is written "{}".
    if (any)
        newLine();
    m_text += '}';
}

void StyledJsonWriter::name(std::string_view memberName)
{
    if (m_hasMember.back())
        m_text += ',';
    m_hasMember.back() = true;
    newLine();
    quoted(memberName);
    m_text.append(" : ", 3);
}

void StyledJsonWriter::value(std::int64_t number)
{
    appendInteger(m_text, number);
}

void StyledJsonWriter::value(std::uint64_t number)
{
    appendInteger(m_text, number);
}

void StyledJsonWriter::value(double number)
{
    if (!std::isfinite(number)) {
        m_text += std::isnan(number) ? "null" : number < 0 ? "-1e+9999" : "1e+9999";
        return;
    }
    char buffer[40];
    const int length = std::snprintf(buffer, sizeof buffer, "%.17g", number);
    std::string text(buffer, static_cast<std::size_t>(length));
    // A locale with a decimal comma must not reach the file.
    for (char &c : text) {
        if (c == ',')
            c = '.';
    }
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos)
        text += ".0";
    m_text += text;
}

void StyledJsonWriter::value(bool flag)
{
    m_text += flag ? "true" : "false";
}

void StyledJsonWriter::value(std::string_view text)
{
    quoted(text);
}

void StyledJsonWriter::quoted(std::string_view text)
{
    m_text += '"';
    const char *end = text.data() + text.size();
    const char *plain = text.data(); // the start of a run copied as it is
    for (const char *c = text.data(); c != end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')
            continue;
        m_text.append(plain, static_cast<std::size_t>(c - plain));
        switch (byte) {
        case '"':
            m_text += "\\\"";
            break;
        case '\\':
            m_text += "\\\\";
            break;
        case '\b':
            m_text += "\\b";
            break;
        case '\f':
            m_text += "\\f";
            break;
        case '\n':
            m_text += "\\n";
            break;
        case '\r':
            m_text += "\\r";
            break;
        case '\t':
            m_text += "\\t";
            break;
        default: {
            unsigned codePoint = decodeUtf8(c, end);
            if (codePoint >= 0x20 && codePoint <= 0x7F) {
                m_text += static_cast<char>(codePoint);
            } else if (codePoint < 0x10000) {
                appendEscape(m_text, codePoint);
            } else {
                // Ten bits each, as jsoncpp keeps them: a decoded value above U+10FFFF loses its top bits.
                codePoint -= 0x10000;
                appendEscape(m_text, ((codePoint >> 10) & 0x3FF) + 0xD800);
                appendEscape(m_text, (codePoint & 0x3FF) + 0xDC00);
            }
        }
        }
        plain = c + 1;
    }
    m_text.append(plain, static_cast<std::size_t>(end - plain));
    m_text += '"';
}

std::string StyledJsonWriter::take()
{
    m_text += '\n';
    std::string text;
    text.swap(m_text);
    m_hasMember.clear();
    return text;
}
