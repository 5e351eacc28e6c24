// UTF-8 to code page 866.
#include "Cp866.h"

namespace netdevice {

namespace {

char cp866(char32_t c)
{
    if (c < 0x80)
        return static_cast<char>(c);
    // Code page 866 splits the lower-case letters: п (0x043F) lands on 0xAF, while р (0x0440)
    // continues at 0xE0, hence two ranges.
    if (c >= 0x0410 && c <= 0x043F) // А..Я, а..п
        return static_cast<char>(0x80 + (c - 0x0410));
    if (c >= 0x0440 && c <= 0x044F) // р..я
        return static_cast<char>(0xE0 + (c - 0x0440));
    switch (c) {
    case 0x0401: return static_cast<char>(0xF0); // Ё
    case 0x0451: return static_cast<char>(0xF1); // ё
    case 0x2116: return static_cast<char>(0xFC); // №
    default: return '?';
    }
}

} // namespace

std::string utf8ToCp866(const std::string &utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Counts the continuation bytes from the lead byte's top bits. For "Я" (D0 AF) it is 1, so
        // the mask is 0x1F and c becomes 0x10, then 0x42F, which maps to 0x9F.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 0;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // A continuation byte with no lead before it also has extra == 0 and becomes "?".
        out += lead >= 0x80 && extra == 0 ? '?' : cp866(c);
        i += extra + 1;
    }
    return out;
}

} // namespace netdevice
