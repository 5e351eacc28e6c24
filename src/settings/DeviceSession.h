// The driver call sequences of the properties dialog that talk to the device. They touch no
// widget, so that the dialog runs them off the GUI thread.
#pragma once

#include "driver/Settings.h"

#include <zorv10/libzorv10.h>

#include <QString>

// State and identity of the device on an open connection (query kind 0).
struct DeviceState {
    bool fiscal = false;
    bool blocked = false;
    int model = 0;
    QString name;
    QString serial;
    QString version;
};

// The connection check: writes the settings, opens, queries, opens the cash drawer as a visible
// sign (a drawer that refuses is ignored) and closes. Any failure closes the connection and is
// rethrown.
DeviceState checkConnection(libzorv_handle handle, const Json::Value &settings);

// Writes the settings, opens and queries; the connection stays open on success and is closed
// on any failure, which is rethrown.
DeviceState openForParameters(libzorv_handle handle, const Json::Value &settings);

// The model of the settings written is neither exempt nor the one found.
bool modelDiffers(const Json::Value &settings, int found);

// Closes the connection. A failure is logged through the driver core and the close tried once
// more, so that no connection is left open behind the user's back.
void closeDeviceConnection(libzorv_handle handle);
