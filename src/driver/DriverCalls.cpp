#include "DriverCalls.h"

#include "ParamNumbers.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// The text a reader gives, up to its first zero character, in a buffer of its own: a first
// buffer of firstSize characters, grown once to exactly the reported size.
// All zero, from calloc: a large buffer takes memory only where the driver core writes.
class WideBuffer
{
public:
    void allocate(int size)
    {
        m_data.reset(static_cast<wchar_t *>(std::calloc(static_cast<size_t>(size), sizeof(wchar_t))));
        if (!m_data)
            throw std::bad_alloc();
        m_size = size;
    }
    wchar_t *data() const { return m_data.get(); }
    int size() const { return m_size; }

private:
    struct Free {
        void operator()(wchar_t *data) const { std::free(data); }
    };
    std::unique_ptr<wchar_t, Free> m_data;
    int m_size = 0;
};

struct DriverText {
    WideBuffer buffer;
    int length = 0;
};

DriverText readIntoBuffer(const TextReader &reader, int firstSize)
{
    DriverText text;
    text.buffer.allocate(firstSize);
    int needed = reader(text.buffer.data(), firstSize);
    if (needed > firstSize) {
        if (needed > kMaxDriverTextLength)
            throw DriverException(kLibraryErrorCode, QCoreApplication::translate("DriverCalls",
                                                                                 "Драйвер сообщил недопустимую длину текста: "
                                                                                 "%1 (допустимо не более %2 символов)")
                                                         .arg(needed)
                                                         .arg(kMaxDriverTextLength));
        text.buffer.allocate(needed);
        needed = reader(text.buffer.data(), needed);
    }
    // A driver core may fill the buffer without a terminating zero or report less than it
    // wrote: never read past the buffer, nor past what it said it gave.
    const int limit = std::min(std::max(needed, 0), text.buffer.size());
    const wchar_t *begin = text.buffer.data();
    text.length = static_cast<int>(std::find(begin, begin + limit, L'\0') - begin);
    return text;
}

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The next code point of a wide text; what is no character (a lone surrogate, a value beyond
// Unicode) reads as the replacement character.
char32_t nextCodePoint(const wchar_t *&at, const wchar_t *end)
{
    const auto unit = static_cast<char32_t>(*at++);
    if constexpr (sizeof(wchar_t) == 2) {
        if (unit >= 0xD800 && unit <= 0xDBFF && at != end) {
            const auto low = static_cast<char32_t>(*at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ++at;
                return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
        }
    }
    if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0x10FFFF)
        return kReplacementCharacter;
    return unit;
}

size_t utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

char *writeUtf8(char *out, char32_t c)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

QString readDriverText(const TextReader &reader, int firstSize)
{
    const DriverText text = readIntoBuffer(reader, firstSize);
    return QString::fromWCharArray(text.buffer.data(), text.length);
}

std::string readDriverTextUtf8(const TextReader &reader, int firstSize)
{
    const DriverText text = readIntoBuffer(reader, firstSize);
    const wchar_t *const begin = text.buffer.data();
    const wchar_t *const end = begin + text.length;
    // Measured first and written in place: no growing, no check per byte. Runs of ASCII, the
    // bulk of any JSON text, go through without decoding.
    size_t length = 0;
    for (const wchar_t *at = begin; at != end;) {
        if (static_cast<char32_t>(*at) < 0x80) {
            ++at;
            ++length;
        } else {
            length += utf8Length(nextCodePoint(at, end));
        }
    }
    std::string utf8(length, '\0');
    char *out = &utf8[0];
    for (const wchar_t *at = begin; at != end;) {
        if (static_cast<char32_t>(*at) < 0x80)
            *out++ = static_cast<char>(*at++);
        else
            out = writeUtf8(out, nextCodePoint(at, end));
    }
    return utf8;
}

QString readErrorDescription(libzorv_handle handle)
{
    return readDriverText([handle](wchar_t *buffer, int size) {
        return libzorv_error_description(handle, buffer, size);
    });
}

QString readParamString(libzorv_handle handle, int paramId, int firstSize)
{
    return readDriverText(
        [handle, paramId](wchar_t *buffer, int size) {
            return libzorv_get_param_str(handle, paramId, buffer, size);
        },
        firstSize);
}

void throwIfFailed(libzorv_handle handle, int result)
{
    if (result >= 0)
        return;
    try {
        const QString description = readErrorDescription(handle);
        throw DriverException(libzorv_error_code(handle), description);
    } catch (const DriverException &) {
        throw;
    } catch (...) {
        throw UnknownException();
    }
}

void callChecked(libzorv_handle handle, DriverFunction f)
{
    throwIfFailed(handle, f(handle));
}

const wchar_t kLogTag[] = L"FiscalPrinter";

DriverException lastFailure(libzorv_handle handle)
{
    const int code = libzorv_error_code(handle);
    try {
        return DriverException(code, readErrorDescription(handle));
    } catch (const std::exception &e) {
        return DriverException(code, QString::fromUtf8(e.what()));
    }
}

void closeConnection(libzorv_handle handle, const FailureLog &log)
{
    if (libzorv_close(handle) >= 0)
        return;
    log(lastFailure(handle));
    libzorv_close(handle);
}

std::wstring toWide(const QString &text)
{
    return text.toStdWString();
}

std::string readParamUtf8(libzorv_handle handle, int paramId, int firstSize)
{
    return readDriverTextUtf8(
        [handle, paramId](wchar_t *buffer, int size) {
            return libzorv_get_param_str(handle, paramId, buffer, size);
        },
        firstSize);
}

QString readMapping(libzorv_handle handle, const QString &name)
{
    libzorv_set_param_str(handle, Param::MappingName, toWide(name).c_str());
    callChecked(handle, libzorv_util_mapping);
    return readParamString(handle, Param::MappingJson);
}
