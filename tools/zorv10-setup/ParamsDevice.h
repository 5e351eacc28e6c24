// The device's parameters as the parameters dialog has them, on the program's own handle: the
// connection opened as the properties dialog opens it, the tree of the driver's mapping, every
// value read.
#pragma once

#include "params/ParamsModelItem.h"

#include <zorv10/libzorv10.h>

#include <json/value.h>

#include <memory>

// The connection for as long as it lives: opened with the settings written, closed at the end.
class OpenDevice
{
public:
    // Throws CommandFailure (Exit::Failed) with the driver's text when the device does not answer.
    OpenDevice(libzorv_handle handle, const Json::Value &settings);
    ~OpenDevice();
    OpenDevice(const OpenDevice &) = delete;
    OpenDevice &operator=(const OpenDevice &) = delete;

private:
    libzorv_handle m_handle;
};

// The tree of the device's parameters with every value read that the device gives; a warning on
// standard error when the mapping was read only in part. Throws for a read that could not be made.
std::unique_ptr<ParamsModelItem> readParameterTree(libzorv_handle handle);
