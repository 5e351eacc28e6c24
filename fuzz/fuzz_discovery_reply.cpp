// A datagram that came back to the network scan.
#include "FuzzSupport.h"

#include "search/NetworkScan.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const std::optional<NetworkReply> reply = parseDiscoveryReply(datagram);
    if (reply && (!datagram.startsWith(discoveryPattern()) || reply->address.count(QLatin1Char('.')) != 3))
        fuzz::fail("a reply was taken from a datagram without the pattern or an address");
    return 0;
}
