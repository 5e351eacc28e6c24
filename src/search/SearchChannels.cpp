#include "SearchChannels.h"

#include "ChoiceMap.h"
#include "PortKeys.h"
#include "SearchHandle.h"
#include "driver/SettingsKeys.h"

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
