// A CSV text built row by row, every field quoted, written straight into one buffer.
#pragma once

#include <QByteArray>
#include <QString>

// UTF-8 without a byte-order mark: every field (numbers too) enclosed in textDelimiter with that
// character doubled inside, fields joined by separator, each row ended by "\n". Both characters
// must be ASCII. A text without rows is empty.
class CsvText
{
public:
    explicit CsvText(char separator = ',', char textDelimiter = '"');

    void addField(const QString &text);
    void addField(qint64 number);
    void endRow();
    void reserve(int bytes) { m_bytes.reserve(bytes); }

    const QByteArray &bytes() const { return m_bytes; }

private:
    void startField();

    QByteArray m_bytes;
    char m_separator;
    char m_delimiter;
    bool m_inRow = false;
};
