#include "DeviceIdentity.h"

#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"


DeviceIdentity readDeviceIdentity(libzorv_handle handle, IdentityParts parts)
{
    DeviceIdentity device;
    libzorv_set_param_int(handle, Param::QueryKind, QueryKind::State);
    callChecked(handle, libzorv_query_data);
    device.name = readParamString(handle, Param::DeviceName);
    device.serial = readParamString(handle, Param::SerialNumber);
    device.version = readParamString(handle, Param::Version);
    if (parts.testFlag(IdentityPart::Model))
        device.model = libzorv_get_param_int(handle, Param::ModelNumber);
    if (parts.testFlag(IdentityPart::Configuration)) {
        libzorv_set_param_int(handle, Param::QueryConfiguration, 1);
        libzorv_set_param_int(handle, Param::QueryKind, QueryKind::Version);
        callChecked(handle, libzorv_query_data);
        device.configuration = readParamString(handle, Param::Version);
    }
    return device;
}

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
