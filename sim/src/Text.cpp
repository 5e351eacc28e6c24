// Text conversions of the simulated driver core.
#include "Text.h"

#include <cctype>
#include <cstdio>
#include <locale>
#include <sstream>

namespace sim {

namespace {

// Expects a code point up to 0x10FFFF that is no surrogate; toUtf8 replaces the others first. For
// example U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string trimmed(const std::string &text)
{
    size_t begin = 0;
    size_t end = text.size();
    // The cast matters because isspace is undefined for negative values, which bytes from 0x80 up
    // are where char is signed.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::string toUtf8(const wchar_t *text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text) {
        const auto c = static_cast<char32_t>(*text);
        // Surrogates and values past the Unicode range have no UTF-8 form. Each one turns into its
        // own U+FFFD, so the length in characters stays the same.
        appendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) ? U'\uFFFD' : c);
    }
    return out;
}

std::wstring fromUtf8(const std::string &text)
{
    std::wstring out;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        // The lead byte tells how many continuation bytes follow: 0xE2 >> 4 is 14, so two. A stray
        // continuation byte such as 0x80, or a lead from 0xF8 up, gives -1.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        // The second test catches a sequence cut off by the end of the text and keeps p[i] below
        // within bounds: a lead with two continuation bytes needs at least three bytes left.
        if (extra < 0 || end - p <= extra) {
            out += L'\uFFFD';
            ++p;
            continue;
        }
        // Keeps only the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (!valid) {
            out += L'\uFFFD';
            // Only the lead is skipped, so the byte that broke the sequence is read again as a
            // lead: C3 41 gives U+FFFD and then A.
            ++p;
            continue;
        }
        out += static_cast<wchar_t>(c);
        p += extra + 1;
    }
    return out;
}

std::string quoted(const std::string &utf8)
{
    std::string out = "\"";
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Bytes from 0x80 up go to the other branch unchanged, which keeps UTF-8 sequences
            // whole. The buffer holds four characters, such as \x1F, and the zero.
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

std::string quoted(const wchar_t *text)
{
    // A null pointer gives the bare word null, which a trace can tell from the quoted text "null"
    // and from an empty string.
    return text ? quoted(toUtf8(text)) : std::string("null");
}

std::string formatDouble(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value; // default float format with precision 6 is %g
    return out.str();
}

bool parseInteger(const std::string &text, int64_t &value)
{
    std::istringstream in(trimmed(text));
    in.imbue(std::locale::classic());
    int64_t parsed = 0;
    in >> parsed;
    // Reading must succeed and use up the text: 12a stops before the end, and an empty or
    // overflowing text fails. The blanks are trimmed beforehand because a trailing one would also
    // stop the reading early. On false, value keeps what it had.
    if (in.fail() || !in.eof())
        return false;
    value = parsed;
    return true;
}

bool parseDouble(const std::string &text, double &value)
{
    std::istringstream in(trimmed(text));
    in.imbue(std::locale::classic());
    double parsed = 0;
    in >> parsed;
    // The same whole-text rule as in parseInteger: 1.5x is refused, and value is set only on
    // success.
    if (in.fail() || !in.eof())
        return false;
    value = parsed;
    return true;
}

} // namespace sim
