// What the parameter files record of the device they come from, and the names proposed for them.
#pragma once

#include "driver/DeviceQueries.h"

#include <QString>

// The device name as the files carry it: every whitespace character replaced by "_".
QString fileDeviceName(const DeviceIdentity &device);

// "<name>_<configuration with dots as _>.<extension>", without a directory: a "/" or a control
// character of the device's texts becomes "_".
QString defaultFileName(const DeviceIdentity &device, const QString &extension);
