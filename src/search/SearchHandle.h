// The search's own driver handles: created for one scope and set up for the machine searched.
#pragma once

#include <zorv10/libzorv10.h>

#include <QString>

class ScopedHandle
{
public:
    ScopedHandle() { libzorv_create(&m_handle); }
    // A failing destroy is logged and tried once more: a search must not leave handles alive.
    ~ScopedHandle();
    ScopedHandle(const ScopedHandle &) = delete;
    ScopedHandle &operator=(const ScopedHandle &) = delete;

    libzorv_handle get() const { return m_handle; }

private:
    libzorv_handle m_handle = nullptr;
};

// Closes the handle's connection; a failing close is logged and tried once more.
void closeProbeConnection(libzorv_handle handle);

void setSingleSetting(libzorv_handle handle, const QString &key, const QString &value);

// Points the handle at the remote server (empty: the local machine), so that the search goes
// through the same machine as the properties dialog. Results are not tested: a failure shows
// up as failed opens.
void useRemoteServer(libzorv_handle handle, const QString &remoteServerAddr);
