// The helpers through which the whole library calls the driver core and reads its texts.
#pragma once

#include "DriverException.h"

#include <zorv10/libzorv10.h>

#include <QString>
#include <functional>
#include <string>

using DriverFunction = int (*)(libzorv_handle);

// A driver core call that fills (buffer, size) and returns the size the whole text needs.
using TextReader = std::function<int(wchar_t *buffer, int size)>;

// A mapping of millions of parameters stays well below this; a larger reported length is a
// driver fault, not a reason to allocate more. A buffer is only committed as the driver fills it.
constexpr int kMaxDriverTextLength = 256 * 1024 * 1024;

// The code of a DriverException that the library raises itself (the driver core's are positive).
constexpr int kLibraryErrorCode = -1;

// Reads a text with a first buffer of firstSize characters, growing it once to exactly the
// reported size. Never reads past the buffer; a negative size reads as an empty text; a size
// above kMaxDriverTextLength throws DriverException(kLibraryErrorCode, ...).
QString readDriverText(const TextReader &reader, int firstSize = 128);
// The same text as UTF-8, converted in one pass from the driver's buffer: for long texts that
// go straight to a parser (the parameters mapping). What is no character reads as U+FFFD.
std::string readDriverTextUtf8(const TextReader &reader, int firstSize = 128);

// Calls f(handle); a negative result throws DriverException with the handle's code and description.
void callChecked(libzorv_handle handle, DriverFunction f);

// Throws DriverException for a negative result of a call already made on handle.
void throwIfFailed(libzorv_handle handle, int result);

QString readErrorDescription(libzorv_handle handle);
QString readParamString(libzorv_handle handle, int paramId, int firstSize = 128);
std::string readParamUtf8(libzorv_handle handle, int paramId, int firstSize = 128);
QString readMapping(libzorv_handle handle, const QString &name);

// The tag under which the library writes to the driver core's log.
extern const wchar_t kLogTag[];

// The handle's last failure; when its description cannot be read, the reason why stands in its
// place. Never throws.
DriverException lastFailure(libzorv_handle handle);

// Gives a connection back: a failing close is told to log (with lastFailure) and tried once
// more, so that no connection is left open behind the user's back.
using FailureLog = std::function<void(const DriverException &failure)>;
void closeConnection(libzorv_handle handle, const FailureLog &log);

// Wide strings handed to the driver core.
std::wstring toWide(const QString &text);
