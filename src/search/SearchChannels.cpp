#include "SearchChannels.h"

#include "ChoiceMap.h"
#include "PortKeys.h"
#include "SearchHandle.h"
#include "driver/SettingsKeys.h"

#include <QMetaType>

#include <algorithm>

SearchChannels SearchChannels::read(const QString &remoteServerAddr)
{
    ScopedHandle handle;
    useRemoteServer(handle.get(), remoteServerAddr);
    SearchChannels channels;
    channels.ports = readChoiceMap(handle.get(), Key::Port);
    channels.baudRates = readChoiceMap(handle.get(), Key::BaudRate);
    if (channels.ports.contains(PortKey::Usb))
        channels.usbDevices = readChoiceMap(handle.get(), Key::UsbDevicePath);
    if (channels.ports.contains(PortKey::Serial))
        channels.comFiles = readChoiceMap(handle.get(), ListName::ExistedComFiles);
    return channels;
}

QStringList usbKeyOrder(QStringList keys)
{
    const QString automatic = QStringLiteral("auto");
    std::sort(keys.begin(), keys.end(), [&automatic](const QString &a, const QString &b) {
        if ((a == automatic) != (b == automatic))
            return a == automatic;
        return a > b;
    });
    return keys;
}

void registerSettingsMapType()
{
    qRegisterMetaType<QMap<QString, QString>>("MPSettings");
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString, QString>");
}
