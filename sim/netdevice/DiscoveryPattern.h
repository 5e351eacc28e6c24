// The 90-byte discovery pattern of the device family: the whole request, and the start of every reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace netdevice {

constexpr std::size_t discoveryPatternSize = 90;

// "ZORV10-DISCOVERY:" followed by the bytes (i * 7 + 3) & 0xFF for the positions i = 17 to 89.
constexpr std::array<uint8_t, discoveryPatternSize> discoveryPattern = [] {
    constexpr char prefix[] = "ZORV10-DISCOVERY:";
    std::array<uint8_t, discoveryPatternSize> pattern{};
    std::size_t i = 0;
    for (; i + 1 < sizeof prefix; ++i)
        pattern[i] = static_cast<uint8_t>(prefix[i]);
    for (; i < discoveryPatternSize; ++i)
        pattern[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    return pattern;
}();

} // namespace netdevice
