// The simulated world: the machines (local and remote servers), their lists, serial ports and
// devices, and the state that driver calls leave in it.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace sim {

// Which machine serves a handle: the local one (server -1) or a remote server by index.
struct Machine {
    int server = -1;
};

// A device of the world as seen at one generation of it; a newer world makes it stale.
struct DeviceRef {
    uint64_t generation = 0;
    int owner = -1; // -1: the local devices; otherwise the server whose own devices hold it
    int index = -1;
};

enum class PortState { Missing, Free, Busy, NoAccess };

class World {
public:
    World();

    // Parses a world text: false unless it is a JSON object.
    static bool parse(const std::string &text, Json::Value &out, std::string *errors = nullptr);
    // Replaces the world by the given members over the built-in default world.
    void replace(const Json::Value &given);

    const Json::Value &root() const { return root_; }
    uint64_t generation() const { return generation_; }

    std::string version() const;
    int remoteTimeoutCapMs() const;

    // False for a server address the world does not know. An empty address is the local machine.
    bool findMachine(const std::string &address, Machine &machine) const;
    std::string os(const Machine &machine) const;
    bool isAnyModel(const Machine &machine, int64_t model) const;
    // A choice list (JSON array) by name; false when the machine has no list of that name.
    bool list(const Machine &machine, const std::string &name, Json::Value &out) const;
    bool listHasKey(const Machine &machine, const std::string &name, const std::string &key) const;
    // The parameter mapping text, raw "mappingText" when the world gives one.
    std::string mappingText(const Machine &machine) const;
    PortState serialPort(const Machine &machine, const std::string &name) const;

    // Visits the devices of a machine until visit returns true; gives the reference of that one.
    template <class Visit>
    bool findDevice(const Machine &machine, Visit visit, DeviceRef &found) const
    {
        const int owner = deviceOwner(machine);
        const Json::Value &devices = owner < 0 ? root_["devices"] : root_["servers"][owner]["devices"];
        if (!devices.isArray())
            return false;
        for (Json::ArrayIndex i = 0; i < devices.size(); ++i) {
            if (devices[i].isObject() && visit(devices[i])) {
                found = {generation_, owner, static_cast<int>(i)};
                return true;
            }
        }
        return false;
    }
    // The device of a reference, or null when the world has changed since.
    Json::Value *device(const DeviceRef &ref);

private:
    const Json::Value &member(const Machine &machine, const char *name) const;
    const Json::Value *server(const Machine &machine) const;
    int deviceOwner(const Machine &machine) const;
    bool dirList(const std::string &dir, Json::Value &out) const;

    Json::Value root_;
    uint64_t generation_ = 1;
};

// Typed reading of world members that may be missing or of another kind.
int64_t intOf(const Json::Value &v, int64_t fallback = 0);
bool boolOf(const Json::Value &v, bool fallback = false);
std::string textOf(const Json::Value &v, const std::string &fallback = std::string());

} // namespace sim
