// What the device tells of itself, read in one call sequence on the handle it is given.
#pragma once

#include <zorv10/libzorv10.h>

#include <QFlags>
#include <QString>

struct DeviceIdentity
{
    QString name;
    QString serial;
    QString version;
    unsigned model = 0;
    QString configuration;
};

enum class IdentityPart { Model = 1, Configuration = 2 };
Q_DECLARE_FLAGS(IdentityParts, IdentityPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(IdentityParts)

// Queries the device (name, serial number and firmware version always, the model number and
// the configuration version when asked for); throws DriverException when a query fails.
DeviceIdentity readDeviceIdentity(libzorv_handle handle, IdentityParts parts);
