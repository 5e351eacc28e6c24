#include "DeviceIdentity.h"

QString fileDeviceName(const DeviceIdentity &device)
{
    // Every whitespace character, the no-break space and the other non-ASCII ones included
    // (a regular expression's \s would take ASCII ones only).
    QString name = device.name;
    for (QChar &c : name) {
        if (c.isSpace())
            c = QLatin1Char('_');
    }
    return name;
}

namespace {

// The device's texts name one file: a separator would put it into another folder, a control
// character has no business in a file name.
QString withoutSeparators(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return text;
}

} // namespace

QString defaultFileName(const DeviceIdentity &device, const QString &extension)
{
    const QString configuration = QString(device.configuration).replace(QLatin1Char('.'), QLatin1Char('_'));
    return withoutSeparators(QStringLiteral("%1_%2").arg(fileDeviceName(device), configuration))
        + QLatin1Char('.') + extension;
}
