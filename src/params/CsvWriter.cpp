#include "CsvWriter.h"

#include <csv.h>

#include <charconv>

CsvText::CsvText(char separator, char textDelimiter) : m_separator(separator), m_delimiter(textDelimiter) {}

void CsvText::startField()
{
    if (m_inRow)
        m_bytes.append(m_separator);
    m_inRow = true;
}

void CsvText::addField(const QString &text)
{
    startField();
    const QByteArray bytes = text.toUtf8();
    // Most fields hold no delimiter: nothing to double, no need to measure.
    if (!bytes.contains(m_delimiter)) {
        m_bytes.append(m_delimiter).append(bytes).append(m_delimiter);
        return;
    }
    const auto quote = static_cast<unsigned char>(m_delimiter);
    // libcsv reports the size the quoted field needs when it is given no room.
    const size_t needed = csv_write2(nullptr, 0, bytes.constData(), static_cast<size_t>(bytes.size()), quote);
    const int start = m_bytes.size();
    m_bytes.resize(start + static_cast<int>(needed));
    csv_write2(m_bytes.data() + start, needed, bytes.constData(), static_cast<size_t>(bytes.size()), quote);
}

void CsvText::addField(qint64 number)
{
    startField();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    m_bytes.append(m_delimiter).append(digits, static_cast<int>(end - digits)).append(m_delimiter);
}

void CsvText::endRow()
{
    m_bytes.append('\n');
    m_inRow = false;
}
