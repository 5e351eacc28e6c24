// The built-in default world of the simulated driver core.
#pragma once

#include <json/value.h>

namespace sim {

// A fresh copy each call; also the base that every loaded world falls back to.
Json::Value defaultWorld();

} // namespace sim
