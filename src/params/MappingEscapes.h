// The \u escapes of JSON strings, as both readings of the parameter mapping take them.
#pragma once

namespace mapping {

inline bool isHighSurrogate(unsigned code)
{
    return code >= 0xD800 && code <= 0xDBFF;
}

inline bool isLowSurrogate(unsigned code)
{
    return code >= 0xDC00 && code <= 0xDFFF;
}

// The four hex digits at at, false when they are not four hex digits.
inline bool hexCode(const char *at, const char *end, unsigned *code)
{
    if (end - at < 4)
        return false;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        const char h = at[i];
        value <<= 4;
        if (h >= '0' && h <= '9')
            value += static_cast<unsigned>(h - '0');
        else if (h >= 'a' && h <= 'f')
            value += static_cast<unsigned>(h - 'a' + 10);
        else if (h >= 'A' && h <= 'F')
            value += static_cast<unsigned>(h - 'A' + 10);
        else
            return false;
    }
    *code = value;
    return true;
}

// A whole \uXXXX escape at at.
inline bool unicodeEscape(const char *at, const char *end, unsigned *code)
{
    return end - at >= 6 && at[0] == '\\' && at[1] == 'u' && hexCode(at + 2, end, code);
}

} // namespace mapping
