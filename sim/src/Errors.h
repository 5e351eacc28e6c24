// The error codes that the simulated driver core records in a handle.
#pragma once

namespace sim::Error {
enum : int {
    BadArgument = 1,       // a missing or unknown argument: setting key, list name, query kind
    NoConnection = 2,      // no device answers on the channel ("Нет связи с ККТ")
    PortMissing = 3,       // the serial port does not exist
    PortUnavailable = 4,   // the serial port is busy or access to it is denied
    BadSettings = 5,       // a settings text or value refused
    NotOpen = 6,           // the call needs an open connection
    SettingRefused = 7,    // the device has no such setting or refuses to read or write it
    ServerUnreachable = 8, // the remote server does not answer
    CommitFailed = 9,      // the device did not take the written settings
    NoDrawer = 10,         // no cash drawer on the device
    HandleBusy = 11,       // another call still runs on the same handle
};
} // namespace sim::Error
