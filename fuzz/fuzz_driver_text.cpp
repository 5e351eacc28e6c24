// A driver core text read with lengths and contents that the driver core decides: reported sizes
// of any value, buffers filled with or without a terminating zero, characters of any value.
#include "FuzzSupport.h"

#include "driver/DriverCalls.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    template <typename T> T take()
    {
        T value{};
        const size_t n = std::min(sizeof(T), m_size - m_pos);
        std::memcpy(&value, m_data + m_pos, n);
        m_pos += n;
        return value;
    }
    size_t left() const { return m_size - m_pos; }

    // A reported length: mostly small ones, often just over the limit or near the ends of int;
    // any value now and then. Lengths in the millions cost a large buffer each, so they stay
    // rare (the seeds hold the limit itself).
    int32_t length()
    {
        switch (take<uint8_t>() % 4) {
        case 0:
            return take<int16_t>();
        case 1:
            return kMaxDriverTextLength + 1 + take<uint8_t>();
        case 2: {
            const int8_t delta = take<int8_t>();
            return delta < 0 ? INT32_MAX + delta + 1 : INT32_MIN + delta;
        }
        default:
            return take<int32_t>();
        }
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Whether bytes are well-formed UTF-8, judged from the bytes themselves: no stray or missing
// continuation byte, no overlong form, no surrogate, nothing beyond U+10FFFF. (A round trip
// through QString would not do: it drops a leading byte-order mark.)
bool isWellFormedUtf8(const std::string &bytes)
{
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = at + bytes.size();
    while (at < end) {
        const unsigned lead = *at++;
        if (lead < 0x80)
            continue;
        int more = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (end - at < more)
            return false;
        for (int i = 0; i < more; ++i, ++at) {
            if ((*at & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*at & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

// Reads the input's text the way `read` does; fails on a broken rule of the length limit.
template <typename Read> void readChecked(const uint8_t *data, size_t size, const Read &read)
{
    Input input(data, size);
    // The library asks with first buffers of 64 to 1024 characters; any small size is fair.
    const int firstSize = input.take<uint16_t>() % 1025;
    int calls = 0;
    int firstReported = 0;
    const TextReader reader = [&](wchar_t *buffer, int bufferSize) {
        const int reported = input.length();
        const bool terminated = input.take<uint8_t>() & 1;
        if (++calls == 1)
            firstReported = reported;
        // A driver core writes within the buffer it was given, whatever it reports.
        int written = 0;
        while (written < bufferSize && input.left() >= sizeof(int32_t))
            buffer[written++] = static_cast<wchar_t>(input.take<int32_t>());
        if (terminated && written < bufferSize)
            buffer[written] = L'\0';
        return reported;
    };
    bool refused = false;
    try {
        read(reader, firstSize);
    } catch (const DriverException &e) {
        refused = true;
        if (e.code() != kLibraryErrorCode)
            fuzz::fail("a refused length is not the library's own failure");
    }
    const bool tooLong = firstReported > firstSize && firstReported > kMaxDriverTextLength;
    if (refused != tooLong)
        fuzz::fail("a text was refused or taken against the length limit");
    if (calls > 2)
        fuzz::fail("a text was asked for more than twice");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readChecked(data, size, [](const TextReader &reader, int firstSize) { readDriverText(reader, firstSize); });
    // The UTF-8 form of the same text, as the parameters mapping is read: well-formed whatever
    // the characters were.
    readChecked(data, size, [](const TextReader &reader, int firstSize) {
        if (!isWellFormedUtf8(readDriverTextUtf8(reader, firstSize)))
            fuzz::fail("a text read as UTF-8 is not well-formed UTF-8");
    });
    return 0;
}
