// The channels a search offers, as the driver core lists them.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

struct SearchChannels {
    QMap<QString, QString> ports;
    QMap<QString, QString> baudRates;
    QMap<QString, QString> usbDevices; // read only when the ports list USB
    QMap<QString, QString> comFiles;   // read only when the ports list a serial port

    // Reads them through a driver handle of its own, pointed at the remote server when one is
    // named. Driver calls, some over the network: never on the GUI thread. A DriverException
    // leaves.
    static SearchChannels read(const QString &remoteServerAddr);
};

// The USB devices in the order the search offers them: "auto" first, then the paths in
// decreasing order.
QStringList usbKeyOrder(QStringList keys);

// The settings maps that the search's routines send by queued signals, as "MPSettings".
void registerSettingsMapType();
