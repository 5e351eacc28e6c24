#include "StyledJsonWriter.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kIndent = 3;
constexpr std::size_t kIndentCopied = 16;
constexpr char kSpaces[kIndentCopied + 1] = "                ";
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

constexpr std::size_t kMaxEscape = 6; // the most one UTF-16 unit or one byte becomes
constexpr std::size_t kMaxInteger = 20;

char *writeEscape(char *out, unsigned unit)
{
    static const char digits[] = "0123456789abcdef";
    out[0] = '\\';
    out[1] = 'u';
    out[2] = digits[(unit >> 12) & 0xF];
    out[3] = digits[(unit >> 8) & 0xF];
    out[4] = digits[(unit >> 4) & 0xF];
    out[5] = digits[unit & 0xF];
    return out + kMaxEscape;
}

// The escape of a character that is not written as it is, other than by \u; null when none.
const char *shortEscape(unsigned c)
{
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

bool isPlain(unsigned c)
{
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

// The escapes of a UTF-16 text without surrogates, quoted; null when it holds one (a pair or
// a lone one), which only the UTF-8 conversion decides about.
char *writeQuotedUtf16(char *out, std::u16string_view text)
{
    *out++ = '"';
    for (const char16_t unit : text) {
        const unsigned c = unit;
        if (isPlain(c) || c == 0x7F) {
            *out++ = static_cast<char>(c);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return nullptr;
        } else if (const char *escape = shortEscape(c)) {
            out[0] = escape[0];
            out[1] = escape[1];
            out += 2;
        } else {
            out = writeEscape(out, c);
        }
    }
    *out++ = '"';
    return out;
}

template <typename Number> char *writeInteger(char *out, Number number)
{
    return std::to_chars(out, out + kMaxInteger, number).ptr;
}

} // namespace

char *StyledJsonWriter::newLine(char *out) const
{
    *out++ = '\n';
    const std::size_t indent = m_hasMember.size() * kIndent;
    std::memset(out, ' ', indent);
    return out + indent;
}

void StyledJsonWriter::beginObject()
{
    m_text.append("{");
    m_hasMember.push_back(false);
}

void StyledJsonWriter::endObject()
{
    const bool any = m_hasMember.back();
    m_hasMember.pop_back();
    char *out = room(2 + m_hasMember.size() * kIndent);
    // An empty object is written "{}".
    if (any)
        out = newLine(out);
    *out++ = '}';
    used(out);
}

// The separator, the line break and indentation, and the name as it is, quoted, with " : ";
// the room for it was made by the caller.
char *StyledJsonWriter::memberStart(char *out, std::string_view memberName)
{
    if (m_hasMember.back())
        *out++ = ',';
    m_hasMember.back() = true;
    const std::size_t indent = m_hasMember.size() * kIndent;
    if (indent <= kIndentCopied) {
        // One copy of a fixed size, in the room's slack, instead of a fill of any size.
        *out++ = '\n';
        std::memcpy(out, kSpaces, kIndentCopied);
        out += indent;
    } else {
        out = newLine(out);
    }
    *out++ = '"';
    std::memcpy(out, memberName.data(), memberName.size());
    out += memberName.size();
    std::memcpy(out, "\" : ", 4);
    return out + 4;
}

namespace {
std::size_t memberRoom(std::size_t depth, std::size_t nameLength)
{
    // ",", "\n", indentation (or kIndentCopied of it), "\"", name, "\" : "
    return 3 + std::max(depth * kIndent, kIndentCopied) + nameLength + 4;
}
} // namespace

void StyledJsonWriter::name(std::string_view memberName)
{
    char *out = room(2 + m_hasMember.size() * kIndent);
    if (m_hasMember.back())
        *out++ = ',';
    m_hasMember.back() = true;
    used(newLine(out));
    quoted(memberName);
    m_text.append(" : ");
}

void StyledJsonWriter::plainMember(std::string_view memberName, std::int64_t number)
{
    char *out = memberStart(room(memberRoom(m_hasMember.size(), memberName.size()) + kMaxInteger), memberName);
    used(writeInteger(out, number));
}

void StyledJsonWriter::plainMember(std::string_view memberName, std::u16string_view text)
{
    const std::size_t before = m_text.size();
    const bool had = m_hasMember.back();
    char *out = memberStart(room(memberRoom(m_hasMember.size(), memberName.size()) + 2 + text.size() * kMaxEscape),
                            memberName);
    if (char *end = writeQuotedUtf16(out, text)) {
        used(end);
        return;
    }
    m_text.truncate(before);
    m_hasMember.back() = had;
    name(memberName);
    value(text);
}

void StyledJsonWriter::value(std::int64_t number)
{
    used(writeInteger(room(kMaxInteger), number));
}

void StyledJsonWriter::value(std::uint64_t number)
{
    used(writeInteger(room(kMaxInteger), number));
}

void StyledJsonWriter::value(double number)
{
    if (!std::isfinite(number)) {
        m_text.append(std::isnan(number) ? "null" : number < 0 ? "-1e+9999" : "1e+9999");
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
    m_text.append(text);
}

void StyledJsonWriter::value(bool flag)
{
    m_text.append(flag ? "true" : "false");
}

void StyledJsonWriter::value(std::string_view text)
{
    quoted(text);
}

void StyledJsonWriter::value(std::u16string_view text)
{
    const std::size_t before = m_text.size();
    if (char *end = writeQuotedUtf16(room(2 + text.size() * kMaxEscape), text)) {
        used(end);
        return;
    }
    // Surrogates: what the conversion makes of them (a pair, a lone one) is what is written.
    m_text.truncate(before);
    const QByteArray utf8 =
        QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), static_cast<int>(text.size())).toUtf8();
    quoted(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void StyledJsonWriter::quoted(std::string_view text)
{
    char *const start = room(2 + text.size() * kMaxEscape);
    char *out = start;
    *out++ = '"';
    const char *end = text.data() + text.size();
    for (const char *c = text.data(); c != end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (isPlain(byte)) {
            *out++ = static_cast<char>(byte);
            continue;
        }
        if (const char *escape = shortEscape(byte)) {
            out[0] = escape[0];
            out[1] = escape[1];
            out += 2;
            continue;
        }
        unsigned codePoint = decodeUtf8(c, end);
        if (codePoint >= 0x20 && codePoint <= 0x7F) {
            *out++ = static_cast<char>(codePoint);
        } else if (codePoint < 0x10000) {
            out = writeEscape(out, codePoint);
        } else {
            // Ten bits each, as jsoncpp keeps them: a decoded value above U+10FFFF loses its top bits.
            codePoint -= 0x10000;
            out = writeEscape(out, ((codePoint >> 10) & 0x3FF) + 0xD800);
            out = writeEscape(out, (codePoint & 0x3FF) + 0xDC00);
        }
    }
    *out++ = '"';
    used(out);
}

QByteArray StyledJsonWriter::takeBytes()
{
    m_text.append("\n");
    m_hasMember.clear();
    return m_text.take();
}

std::string StyledJsonWriter::take()
{
    return takeBytes().toStdString();
}
