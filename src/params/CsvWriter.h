// A CSV text built row by row, every field quoted, written straight into one buffer.
#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

// UTF-8 without a byte-order mark: every field (numbers too) enclosed in textDelimiter with that
// character doubled inside, fields joined by separator, each row ended by "\n". Both characters
// must be ASCII. A text without rows is empty.
class CsvText
{
public:
    explicit CsvText(char separator = ',', char textDelimiter = '"');

    void addField(const QString &text);
    // UTF-16 text, written as its UTF-8 conversion would be, without converting it first.
    void addField(std::u16string_view text);
    void addField(qint64 number);
    void endRow();
    void reserve(int bytes) { m_bytes.reserve(bytes); }

    const QByteArray &bytes() const { return m_bytes; }

private:
    char *startField(int maxBytes);
    void used(const char *end) { m_bytes.resize(static_cast<int>(end - m_bytes.constData())); }
    void addQuoted(const QByteArray &bytes);

    QByteArray m_bytes;
    char m_separator;
    char m_delimiter;
    bool m_inRow = false;
};
