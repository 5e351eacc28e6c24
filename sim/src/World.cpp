// The simulated world and how a machine's members fall back to the local world's.
#include "World.h"

#include "DefaultWorld.h"
#include "JsonText.h"

#include <algorithm>
#include <dirent.h>
#include <vector>

namespace sim {

namespace {

// Lets member() return a reference even when neither the machine nor the local world has the name.
const Json::Value nullValue;

bool isPortList(const std::string &name)
{
    return name == "ComFile" || name == "ExistedComFiles";
}

// The same two names as in isPortList; a change to one must be made in the other, or replace() and
// list() would disagree on what a port list is.
const char *const portLists[] = {"ComFile", "ExistedComFiles"};

} // namespace

int64_t intOf(const Json::Value &v, int64_t fallback)
{
    if (v.isInt64())
        return v.asInt64();
    if (v.isUInt64())
        return static_cast<int64_t>(v.asUInt64());
    // Whole numbers that fit are taken above, so what is left here loses its fraction: 2.9 gives
    // 2.
    if (v.isDouble())
        return static_cast<int64_t>(v.asDouble());
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    return fallback;
}

bool boolOf(const Json::Value &v, bool fallback)
{
    if (v.isBool())
        return v.asBool();
    if (v.isNumeric())
        return v.asDouble() != 0;
    return fallback;
}

std::string textOf(const Json::Value &v, const std::string &fallback)
{
    if (v.isString())
        return v.asString();
    // Lets a world write a number where a text is expected: 10 reads as "10". Fractions, booleans
    // and null give the fallback.
    if (v.isIntegral())
        return std::to_string(intOf(v));
    return fallback;
}

World::World() : root_(defaultWorld()) {}

bool World::parse(const std::string &text, Json::Value &out, std::string *errors)
{
    Json::Value value;
    std::string messages;
    // A valid text such as [1] parses without messages and still fails, hence the message of our
    // own below. On failure out is left alone, and on success errors is.
    if (!parseJson(text, value, &messages) || !value.isObject()) {
        if (errors)
            *errors = messages.empty() ? std::string("not a JSON object") : messages;
        return false;
    }
    out = value;
    return true;
}

// Members are replaced whole, not merged in depth: a given "servers" drops the default servers
// entirely. Only "lists" is merged, one list at a time, so a world can give a single list and keep
// the other defaults. The argument must be a JSON object, as parse() ensures.
void World::replace(const Json::Value &given)
{
    Json::Value merged = defaultWorld();
    for (const std::string &name : given.getMemberNames()) {
        if (name == "lists") {
            if (given[name].isObject()) {
                for (const std::string &list : given[name].getMemberNames())
                    merged["lists"][list] = given[name][list];
            }
        } else {
            merged[name] = given[name];
        }
    }
    // A serial device directory takes the place of the default port lists, not of given ones.
    if (!textOf(given["serialDeviceDir"]).empty()) {
        // list() looks at named lists before the directory, so a default port list left in place
        // would hide the directory's ports.
        for (const char *list : portLists) {
            if (!given["lists"].isObject() || !given["lists"].isMember(list))
                merged["lists"].removeMember(list);
        }
    }
    root_ = merged;
    // Makes the DeviceRef values taken so far stale: device() compares this number and gives null
    // for them, although their indexes may still fit the new arrays.
    ++generation_;
}

std::string World::version() const
{
    return textOf(root_["version"]);
}

int World::remoteTimeoutCapMs() const
{
    // A missing cap means 300 ms and a negative one counts as 0.
    return static_cast<int>(std::max<int64_t>(0, intOf(root_["remoteTimeoutCapMs"], 300)));
}

bool World::findMachine(const std::string &address, Machine &machine) const
{
    if (address.empty()) {
        machine.server = -1;
        return true;
    }
    const Json::Value &servers = root_["servers"];
    if (!servers.isArray())
        return false;
    // The first server with the address wins when several share it. When none matches, machine
    // keeps its former value.
    for (Json::ArrayIndex i = 0; i < servers.size(); ++i) {
        if (servers[i].isObject() && textOf(servers[i]["address"]) == address) {
            machine.server = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Null for the local machine, and also for an index past the end, as may happen when a machine was
// found before replace() brought in fewer servers. Callers then fall back to the local world. The
// pointer leads into root_, so it must not be kept across replace().
const Json::Value *World::server(const Machine &machine) const
{
    if (machine.server < 0)
        return nullptr;
    const Json::Value &servers = root_["servers"];
    if (!servers.isArray() || machine.server >= static_cast<int>(servers.size()))
        return nullptr;
    return &servers[machine.server];
}

const Json::Value &World::member(const Machine &machine, const char *name) const
{
    const Json::Value *s = server(machine);
    // Presence decides, not the value: a server whose "os" is null hides the local one instead of
    // falling back to it.
    if (s && s->isMember(name))
        return (*s)[name];
    return root_.isMember(name) ? root_[name] : nullValue;
}

std::string World::os(const Machine &machine) const
{
    return textOf(member(machine, "os"));
}

bool World::isAnyModel(const Machine &machine, int64_t model) const
{
    const Json::Value &models = member(machine, "anyModels");
    if (!models.isArray())
        return false;
    return std::any_of(models.begin(), models.end(),
                       [model](const Json::Value &m) { return intOf(m, -1) == model; });
}

bool World::dirList(const std::string &dir, Json::Value &out) const
{
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, and the result is still true.
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting makes the list the same from call to call.
    std::sort(names.begin(), names.end());
    std::string prefix = dir;
    // Trailing slashes go, so that "/dev/" and "/dev" both give keys like "/dev/ttyS0".
    // serialPort() compares port names with these keys as plain text.
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    out = Json::Value(Json::arrayValue);
    for (const std::string &name : names) {
        Json::Value item;
        item["key"] = prefix + "/" + name;
        item["description"] = name;
        out.append(item);
    }
    return true;
}

// Four sources are tried in order: the server's own list, its own serial directory, the local
// list, the local serial directory. The directories serve only the two port lists. So a server
// with a directory of its own does not show the local port list.
bool World::list(const Machine &machine, const std::string &name, Json::Value &out) const
{
    if (const Json::Value *s = server(machine)) {
        const Json::Value &lists = (*s)["lists"];
        if (lists.isObject() && lists.isMember(name)) {
            out = lists[name];
            return true;
        }
        const std::string dir = textOf((*s)["serialDeviceDir"]);
        if (isPortList(name) && !dir.empty())
            return dirList(dir, out);
    }
    const Json::Value &lists = root_["lists"];
    if (lists.isObject() && lists.isMember(name)) {
        out = lists[name];
        return true;
    }
    const std::string dir = textOf(root_["serialDeviceDir"]);
    if (isPortList(name) && !dir.empty())
        return dirList(dir, out);
    return false;
}

bool World::listHasKey(const Machine &machine, const std::string &name, const std::string &key) const
{
    Json::Value items;
    if (!list(machine, name, items) || !items.isArray())
        return false;
    return std::any_of(items.begin(), items.end(),
                       [&key](const Json::Value &item) { return item.isObject() && textOf(item["key"]) == key; });
}

std::string World::mappingText(const Machine &machine) const
{
    const Json::Value &raw = member(machine, "mappingText");
    if (raw.isString())
        return raw.asString();
    // Without a raw text the "mapping" member is written out as compact JSON. Both are looked up
    // through member(), so a raw text in the local world comes before a mapping that only the
    // server has.
    return compactJson(member(machine, "mapping"));
}

PortState World::serialPort(const Machine &machine, const std::string &name) const
{
    // A server with serial members of its own uses those two together, else the local world's.
    const Json::Value *s = server(machine);
    // Taking both members from one owner keeps a server's directory from being combined with the
    // states of local ports. A server with only "serialPorts" therefore has no directory here,
    // even when the local world has one.
    const Json::Value &owner = s && (s->isMember("serialDeviceDir") || s->isMember("serialPorts")) ? *s : root_;
    const std::string dir = textOf(owner["serialDeviceDir"]);
    const Json::Value &ports = owner["serialPorts"];

    const Json::Value *marked = nullptr;
    if (ports.isArray()) {
        for (const Json::Value &port : ports) {
            if (port.isObject() && textOf(port["name"]) == name) {
                marked = &port;
                break;
            }
        }
    }
    // With a directory, its entries decide which ports exist and "serialPorts" only adds their
    // state. Without one, only the ports named in "serialPorts" exist.
    if (!dir.empty()) {
        Json::Value entries;
        dirList(dir, entries);
        const bool found = std::any_of(entries.begin(), entries.end(),
                                       [&name](const Json::Value &e) { return e["key"].asString() == name; });
        if (!found)
            return PortState::Missing;
    } else if (!marked) {
        return PortState::Missing;
    }
    // A port without a state, or with an unknown one, counts as free.
    const std::string state = marked ? textOf((*marked)["state"], "free") : std::string("free");
    if (state == "busy")
        return PortState::Busy;
    if (state == "noaccess")
        return PortState::NoAccess;
    return PortState::Free;
}

// A server without a "devices" member shares the local devices. Its references then carry owner
// -1, so a change made through the server is seen on the local machine too.
int World::deviceOwner(const Machine &machine) const
{
    const Json::Value *s = server(machine);
    return s && s->isMember("devices") ? machine.server : -1;
}

Json::Value *World::device(const DeviceRef &ref)
{
    // The generation is checked before any indexing: these are the non-const operators of jsoncpp,
    // which insert missing members, and the owner index is only known to fit the world it was
    // taken from.
    if (ref.generation != generation_ || ref.index < 0)
        return nullptr;
    Json::Value &devices = ref.owner < 0 ? root_["devices"] : root_["servers"][ref.owner]["devices"];
    if (!devices.isArray() || ref.index >= static_cast<int>(devices.size()))
        return nullptr;
    // Points into root_ itself, so what the caller writes stays in the world until the next
    // replace().
    return &devices[ref.index];
}

} // namespace sim
