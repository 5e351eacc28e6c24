// The properties dialog's sessions with the device: the connection check and the connection
// the Parameters button holds open. The sequences touch no widget; DeviceSession runs them on
// the handle's executor.
#pragma once

#include "driver/HandleExecutor.h"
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
    QString closeFailure; // why closing the connection afterwards failed, if it did
};

// The connection check: writes the settings, opens (once a search left running has ended its
// probes), queries, opens the cash drawer as a visible sign (a drawer that refuses is ignored)
// and closes. Any failure closes the connection and is
// rethrown; a close that fails after a good check is given in closeFailure.
DeviceState checkConnection(libzorv_handle handle, const Json::Value &settings);

// Writes the settings, opens (as the check does) and queries; the connection stays open on
// success and is closed on any failure, which is rethrown.
DeviceState openForParameters(libzorv_handle handle, const Json::Value &settings);

// The model of the settings written is neither exempt nor the one found.
bool modelDiffers(const Json::Value &settings, int found);

// Closes the connection. A failure is logged through the driver core and the close tried once
// more, so that no connection is left open behind the user's back; its text is returned (empty
// when the close went through).
QString closeDeviceConnection(libzorv_handle handle);

class DeviceSession
{
public:
    explicit DeviceSession(HandleExecutor &executor) : m_executor(executor) {}

    DeviceState check(const Json::Value &settings);
    DeviceState open(const Json::Value &settings);
    // The settings as the driver core reports them after the parameters, then the close.
    SettingsReading readBackAndClose();
    void close();

private:
    HandleExecutor &m_executor;
};
