// What the GUI-gap benchmarks of the parameters dialog share: a device with one section of 8
// int parameters, on the channel a handle is connected to as the properties dialog hands it over.
#pragma once

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QByteArray>

namespace SlowSection {

constexpr int kParameters = 8;

inline QByteArray world()
{
    QByteArray parameters;
    QByteArray settings;
    for (int i = 1; i <= kParameters; ++i) {
        parameters += QByteArray(i > 1 ? "," : "") + "{\"number\": " + QByteArray::number(i)
            + ", \"name\": \"Параметр " + QByteArray::number(i) + "\", \"type\": \"int\"}";
        settings += QByteArray(i > 1 ? "," : "") + "\"" + QByteArray::number(i) + "\": " + QByteArray::number(i * 10);
    }
    return "{\"mapping\": [{\"section\": \"Раздел\", \"parameters\": [" + parameters + "]}],"
           " \"devices\": [{\"model\": 61, \"name\": \"T\", \"serial\": \"1\", \"version\": \"1\","
           " \"configuration\": \"1\", \"channel\": {\"port\": 0, \"comFile\": \"/dev/ttyS0\"},"
           " \"settings\": {" + settings + "}}]}";
}

// The world loaded afresh and a handle connected to its device, closed and destroyed with it.
struct Connection {
    Connection()
    {
        zorvsim_reset();
        zorvsim_load_world(world().constData());
        libzorv_create(&handle);
        libzorv_set_settings(handle, L"{\"Model\": 61, \"Port\": 0, \"ComFile\": \"/dev/ttyS0\", \"BaudRate\": 57600}");
        ok = libzorv_open(handle) == 0;
    }
    ~Connection()
    {
        libzorv_close(handle);
        libzorv_destroy(&handle);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    libzorv_handle handle = nullptr;
    bool ok = false;
};

} // namespace SlowSection
