#include "DriverCalls.h"

#include "ParamNumbers.h"

#include <QCoreApplication>

#include <algorithm>
#include <new>
#include <vector>

QString readDriverText(const TextReader &reader, int firstSize)
{
    std::vector<wchar_t> buffer(static_cast<size_t>(firstSize), L'\0');
    int needed = reader(buffer.data(), firstSize);
    if (needed > firstSize) {
        if (needed > kMaxDriverTextLength)
            throw DriverException(kLibraryErrorCode,
                                  QCoreApplication::translate("DriverCalls", "Драйвер сообщил недопустимую длину текста: %1")
                                      .arg(needed));
        buffer.assign(static_cast<size_t>(needed), L'\0');
        needed = reader(buffer.data(), needed);
    }
    // A driver core may fill the buffer without a terminating zero or report less than it
    // wrote: never read past the buffer, nor past what it said it gave.
    const int limit = std::min(std::max(needed, 0), static_cast<int>(buffer.size()));
    const auto end = std::find(buffer.begin(), buffer.begin() + limit, L'\0');
    return QString::fromWCharArray(buffer.data(), static_cast<int>(end - buffer.begin()));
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

QString readMapping(libzorv_handle handle, const QString &name)
{
    libzorv_set_param_str(handle, Param::MappingName, toWide(name).c_str());
    callChecked(handle, libzorv_util_mapping);
    return readParamString(handle, Param::MappingJson);
}
