// The one process-wide state of the simulated driver core, guarded by one mutex.
#pragma once

#include "BusyHandles.h"
#include "Control.h"
#include "Handle.h"
#include "World.h"

#include <map>
#include <memory>
#include <mutex>

namespace sim {

struct Sim {
    std::mutex mutex;
    World world;
    Control control;
    std::map<const void *, std::shared_ptr<Handle>> handles;
    int nextHandleId = 1;
    BusyHandles busy;  // guarded by a mutex of its own
    Refusals overlaps;   // under the mutex
    Refusals heldPorts;  // opens refused because another handle holds the port; under the mutex

    // Built at first use, with the world of ZORV10_SIM_WORLD when it names one.
    static Sim &instance();

    // The world of ZORV10_SIM_WORLD, or the built-in one. Called with the mutex held.
    void loadStartWorld();
    std::shared_ptr<Handle> find(const void *handle) const;
    int openConnections() const;
    // The live handle other than `except` whose connection holds the port `key` in the world as
    // it is now, or null.
    const Handle *portHolder(const std::string &key, const Handle &except) const;

    // Closes a handle's connection, dropping what it had staged.
    static void disconnect(Handle &handle);
};

} // namespace sim
