// Opening and closing a handle's device connection on the channel of its settings.
#include "Errors.h"
#include "Operations.h"
#include "TcpConnect.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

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

    // The port as the user knows it; empty for a channel that holds none.
    std::string portName() const
    {
        switch (port) {
        case 0: return comFile;
        case 1: return "USB " + usbDevicePath;
        case 2: return ipAddress + ":" + std::to_string(ipPort);
        default: return std::string();
        }
    }
};

// A port is one machine's: a server's COM1 is not the local one.
std::string portKey(const Machine &machine, const Target &target)
{
    const std::string name = target.portName();
    return name.empty() ? name : std::to_string(machine.server) + " " + name;
}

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

// As a real port refuses a second open, the port of another handle's connection is busy; the
// refusal is counted, for no test should pass with two conversations meant for one wire.
bool refusedAsHeld(Call &call, const std::string &key, const std::string &name)
{
    if (key.empty())
        return false;
    const Handle *holder = call.sim().portHolder(key, *call.handle());
    if (!holder)
        return false;
    call.sim().heldPorts.record(std::to_string(call.handle()->id) + " " + name + " held by "
                                + std::to_string(holder->id));
    call.fail(Error::PortUnavailable, "Порт " + name + " занят");
    return true;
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
    const std::string key = portKey(machine, target);
    World &world = call.sim().world;

    if (target.port == 0) {
        const PortState state = world.serialPort(machine, target.comFile);
        if (state != PortState::Free)
            return serialPortError(call, state, target.comFile);
    }
    if (refusedAsHeld(call, key, target.portName()))
        return -1;

    // A TCP/IP channel of this machine is really connected; a server's is its own business.
    int socket = -1;
    if (target.port == 2 && machine.server < 0) {
        socket = call.unlocked([&target] { return connectTcp(target.ipAddress, target.ipPort, tcpTimeoutMs); });
        if (socket < 0)
            return noConnection(call);
        // Another thread may have opened this handle, or another handle this port, meanwhile.
        Sim::disconnect(handle);
        if (refusedAsHeld(call, key, target.portName())) {
            ::close(socket);
            return -1;
        }
    }

    DeviceRef device;
    const bool found = world.findDevice(
        machine,
        [&](const Json::Value &d) {
            return target.onChannel(d["channel"])
                && (intOf(d["model"], -1) == target.model || world.isAnyModel(machine, target.model));
        },
        device);
    handle.connection = Connection{device, socket, key, {}};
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
