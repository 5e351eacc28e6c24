// A table of text rows and the writer that puts it into a CSV file with every field quoted.
#pragma once

#include <QList>
#include <QStringList>

class QIODevice;

class CsvStringData
{
public:
    void addRow(const QStringList &row) { m_rows.append(row); }
    int rowCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QList<QStringList> &rows() const { return m_rows; }

private:
    QList<QStringList> m_rows;
};

namespace CsvWriter {

// The rows as UTF-8 bytes without a byte-order mark: every field enclosed in textDelimiter
// with that character doubled inside, fields joined by separator, each row ended by "\n".
// Both characters must be ASCII.
QByteArray toCsv(const CsvStringData &data, char separator = ',', char textDelimiter = '"');

// Writes toCsv() to an open device; an empty table writes nothing. False when the device
// did not take every byte.
bool write(QIODevice *device, const CsvStringData &data, char separator = ',', char textDelimiter = '"');

} // namespace CsvWriter
