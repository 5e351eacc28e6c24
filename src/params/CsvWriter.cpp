#include "CsvWriter.h"

#include <QIODevice>

#include <csv.h>

namespace {

void appendQuoted(QByteArray *out, const QString &field, char textDelimiter)
{
    const QByteArray bytes = field.toUtf8();
    // Most fields hold no delimiter: nothing to double, no need to measure.
    if (!bytes.contains(textDelimiter)) {
        out->append(textDelimiter).append(bytes).append(textDelimiter);
        return;
    }
    const auto quote = static_cast<unsigned char>(textDelimiter);
    // libcsv reports the size the quoted field needs when it is given no room.
    const size_t needed = csv_write2(nullptr, 0, bytes.constData(), static_cast<size_t>(bytes.size()), quote);
    const int start = out->size();
    out->resize(start + static_cast<int>(needed));
    csv_write2(out->data() + start, needed, bytes.constData(), static_cast<size_t>(bytes.size()), quote);
}

} // namespace

namespace CsvWriter {

QByteArray toCsv(const CsvStringData &data, char separator, char textDelimiter)
{
    QByteArray out;
    for (const QStringList &row : data.rows()) {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                out.append(separator);
            appendQuoted(&out, row.at(i), textDelimiter);
        }
        out.append('\n');
    }
    return out;
}

bool write(QIODevice *device, const CsvStringData &data, char separator, char textDelimiter)
{
    if (data.isEmpty())
        return true;
    const QByteArray bytes = toCsv(data, separator, textDelimiter);
    return device->write(bytes) == bytes.size();
}

} // namespace CsvWriter
