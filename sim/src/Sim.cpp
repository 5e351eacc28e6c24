// The process-wide state of the simulated driver core.
#include "Sim.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sim {

// Looks up handle state and manages the single Sim object, its starting world and the connections.
// Apart from the building of that object, the Sim methods here read or change shared state without
// locking, so callers hold the mutex.
const ParamValue &Handle::param(int number) const
{
    static const ParamValue unset;
    const auto it = params.find(number);
    return it == params.end() ? unset : it->second;
}

std::string Handle::settingText(const char *key) const
{
    return textOf(settings[key]);
}

int64_t Handle::settingInt(const char *key) const
{
    return intOf(settings[key]);
}

Sim &Sim::instance()
{
    // Static initialisation runs once while other threads wait, so the start world loads before
    // anyone else can reach the object.
    static Sim *sim = [] {
        auto *s = new Sim; // never destroyed: hosts may call in while the process ends
        s->loadStartWorld();
        return s;
    }();
    return *sim;
}

void Sim::loadStartWorld()
{
    world.replace(Json::Value(Json::objectValue)); // a new generation: open connections lose their device
    const char *path = std::getenv("ZORV10_SIM_WORLD");
    if (!path || !*path)
        return;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    Json::Value given;
    std::string errors;
    // On failure the empty object passed to replace above stays in effect, which selects the
    // built-in world.
    if (!file || !World::parse(text.str(), given, &errors)) {
        std::fprintf(stderr, "zorv10 sim: world file %s not loaded, using the built-in world: %s\n", path,
                     errors.c_str());
        return;
    }
    world.replace(given);
}

std::shared_ptr<Handle> Sim::find(const void *handle) const
{
    const auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second;
}

int Sim::openConnections() const
{
    int open = 0;
    // Connections cut by a new world still count here until they are disconnected, unlike in
    // portHolder.
    for (const auto &entry : handles)
        open += entry.second->connection ? 1 : 0;
    return open;
}

const Handle *Sim::portHolder(const std::string &key, const Handle &except) const
{
    // The key must not be empty, since connections that hold no port carry an empty one and would
    // match.
    for (const auto &entry : handles) {
        const Handle &other = *entry.second;
        // A connection cut by a new world holds nothing of the new one.
        if (&other != &except && other.connection && other.connection->port == key
            && other.connection->device.generation == world.generation())
            return &other;
    }
    return nullptr;
}

void Sim::disconnect(Handle &handle)
{
    // Resetting the optional does not close the socket, so it is closed first, while its number is
    // still known.
    if (handle.connection && handle.connection->socket >= 0)
        ::close(handle.connection->socket);
    handle.connection.reset();
}

} // namespace sim
