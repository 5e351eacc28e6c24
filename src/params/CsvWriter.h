// A CSV text built row by row, every field quoted, written straight into one buffer.
#pragma once

#include "params/TextBuffer.h"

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
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }

    // The text so far.
    QByteArray bytes() const { return m_bytes.bytes(); }
    // The whole text; the writer is empty afterwards.
    QByteArray take();

private:
    char *startField(std::size_t maxBytes);
    void addQuoted(const QByteArray &bytes);

    TextBuffer m_bytes;
    char m_separator;
    char m_delimiter;
    bool m_inRow = false;
};
