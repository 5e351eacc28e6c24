// A TCP connection to an IPv4 address, with a time-out; never resolves host names.
#pragma once

#include <string>

namespace sim {

// The connected socket, or -1 (the address is not IPv4, refused, unreachable or timed out).
int connectTcp(const std::string &address, long port, int timeoutMs);

} // namespace sim
