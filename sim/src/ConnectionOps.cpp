// Opening and closing a handle's device connection on the channel of its settings.
#include "Errors.h"
#include "Operations.h"
#include "TcpConnect.h"

#include <algorithm>
#include <cctype>

namespace sim {

namespace {

constexpr int tcpTimeoutMs = 1000;

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What a device must offer to be reached with a handle's settings.
struct Target {
    int64_t port = -1;
    int64_t model = 0;
    int64_t baudRate = 0;
    std::string comFile;
    std::string usbDevicePath;
    std::string ipAddress;
    int64_t ipPort = 0;
    std::string macAddress;

    explicit Target(const Handle &h)
        : port(h.settingInt("Port")), model(h.settingInt("Model")), baudRate(h.settingInt("BaudRate")),
          comFile(h.settingText("ComFile")), usbDevicePath(h.settingText("UsbDevicePath")),
          ipAddress(h.settingText("IPAddress")), ipPort(h.settingInt("IPPort")),
          macAddress(lowered(h.settingText("MACAddress")))
    {
    }

    // The channel only; a device that fixes no speed answers at every one.
    bool onChannel(const Json::Value &channel) const
    {
        if (!channel.isObject() || intOf(channel["port"], -1) != port)
            return false;
        const bool speed = !channel.isMember("baudRate") || intOf(channel["baudRate"]) == baudRate;
        switch (port) {
        case 0: return textOf(channel["comFile"]) == comFile && speed;
        case 1: return textOf(channel["usbDevicePath"]) == usbDevicePath && speed;
        case 2: return textOf(channel["ipAddress"]) == ipAddress && intOf(channel["ipPort"]) == ipPort;
        case 3: return lowered(textOf(channel["macAddress"])) == macAddress;
        default: return false;
        }
    }
};

int serialPortError(Call &call, PortState state, const std::string &name)
{
    switch (state) {
    case PortState::Missing:
        return call.fail(Error::PortMissing,
                         name.empty() ? std::string("Не указан COM-порт") : "Порт " + name + " не существует");
    case PortState::Busy: return call.fail(Error::PortUnavailable, "Порт " + name + " занят");
    case PortState::NoAccess: return call.fail(Error::PortUnavailable, "Нет доступа к порту " + name);
    case PortState::Free: break;
    }
    return 0;
}

int noConnection(Call &call)
{
    return call.fail(Error::NoConnection, "Нет связи с ККТ");
}

} // namespace

int openConnection(Call &call)
{
    Handle &handle = *call.handle();
    Machine machine;
    if (!servingMachine(call, machine))
        return -1;
    Sim::disconnect(handle); // opening again starts a fresh connection
    const Target target(handle);
    World &world = call.sim().world;

    if (target.port == 0) {
        const PortState state = world.serialPort(machine, target.comFile);
        if (state != PortState::Free)
            return serialPortError(call, state, target.comFile);
    }

    // A TCP/IP channel of this machine is really connected; a server's is its own business.
    int socket = -1;
    if (target.port == 2 && machine.server < 0) {
        socket = call.unlocked([&target] { return connectTcp(target.ipAddress, target.ipPort, tcpTimeoutMs); });
        if (socket < 0)
            return noConnection(call);
        Sim::disconnect(handle); // another thread may have opened this handle meanwhile
    }

    DeviceRef device;
    const bool found = world.findDevice(
        machine,
        [&](const Json::Value &d) {
            return target.onChannel(d["channel"])
                && (intOf(d["model"], -1) == target.model || world.isAnyModel(machine, target.model));
        },
        device);
    handle.connection = Connection{device, socket, {}};
    if (!found) {
        Sim::disconnect(handle);
        return noConnection(call);
    }
    return call.succeed();
}

int closeConnection(Call &call)
{
    Sim::disconnect(*call.handle());
    return call.succeed();
}

} // namespace sim
