#include "CsvWriter.h"

#include <csv.h>

#include <charconv>
#include <cstring>

namespace {

// UTF-8 of a text with neither the delimiter nor a surrogate in it, into out; null at the first
// of them.
char *writePlainUtf8(char *out, std::u16string_view text, char delimiter)
{
    const auto quote = static_cast<unsigned char>(delimiter);
    for (const char16_t unit : text) {
        const unsigned c = unit;
        if (c < 0x80) {
            if (c == quote)
                return nullptr;
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return nullptr;
        } else {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

CsvText::CsvText(char separator, char textDelimiter) : m_separator(separator), m_delimiter(textDelimiter) {}

QByteArray CsvText::take()
{
    m_inRow = false;
    return m_bytes.take();
}

// Room for the separator and maxBytes more, the separator written.
char *CsvText::startField(std::size_t maxBytes)
{
    char *out = m_bytes.room(1 + maxBytes);
    if (m_inRow)
        *out++ = m_separator;
    m_inRow = true;
    return out;
}

void CsvText::addField(const QString &text)
{
    addField(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())));
}

void CsvText::addField(std::u16string_view text)
{
    const std::size_t before = m_bytes.size();
    const bool wasInRow = m_inRow;
    // Three bytes at most per unit, the delimiters around them.
    char *out = startField(2 + 3 * text.size());
    *out++ = m_delimiter;
    if ((out = writePlainUtf8(out, text, m_delimiter))) {
        *out++ = m_delimiter;
        m_bytes.used(out);
        return;
    }
    // A delimiter to double, or a surrogate whose bytes the conversion decides: the long way.
    m_bytes.truncate(before);
    if (wasInRow) {
        char *separator = m_bytes.room(1);
        *separator = m_separator;
        m_bytes.used(separator + 1);
    }
    addQuoted(QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), static_cast<int>(text.size())).toUtf8());
}

void CsvText::addQuoted(const QByteArray &bytes)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    if (!bytes.contains(m_delimiter)) {
        char *out = m_bytes.room(size + 2);
        *out++ = m_delimiter;
        std::memcpy(out, bytes.constData(), size);
        out += size;
        *out++ = m_delimiter;
        m_bytes.used(out);
        return;
    }
    const auto quote = static_cast<unsigned char>(m_delimiter);
    // libcsv reports the size the quoted field needs when it is given no room.
    const size_t needed = csv_write2(nullptr, 0, bytes.constData(), size, quote);
    char *out = m_bytes.room(needed);
    csv_write2(out, needed, bytes.constData(), size, quote);
    m_bytes.used(out + needed);
}

void CsvText::addField(qint64 number)
{
    char *out = startField(2 + 20);
    *out++ = m_delimiter;
    out = std::to_chars(out, out + 20, number).ptr;
    *out++ = m_delimiter;
    m_bytes.used(out);
}

void CsvText::endRow()
{
    char *out = m_bytes.room(1);
    *out++ = '\n';
    m_bytes.used(out);
    m_inRow = false;
}
