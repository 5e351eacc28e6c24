// A simulated world for one test: the driver core reset, a world loaded, a handle of the test's own.
// As it ends, the test fails if a driver call overlapped another on one handle meanwhile, or a
// handle opened a port that another one held open.
#pragma once

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QString>
#include <QStringList>

class SimWorld
{
public:
    // The built-in default world, or a world JSON text whose members replace the default's.
    explicit SimWorld(const QString &worldJson = QString());
    ~SimWorld();

    SimWorld(const SimWorld &) = delete;
    SimWorld &operator=(const SimWorld &) = delete;

    libzorv_handle handle() const { return m_handle; }
    int handleId() const;

    // The handle's settings as the driver core reports them.
    QString settingsJson() const;
    // One key of the handle's settings, as JSON text of its value ("57600", "\"COM1\"", "true").
    QString setting(const QString &key) const;

    // Trace lines since the fixture was built (or since clearTrace).
    static QStringList trace();
    // Trace lines of this fixture's handle whose function is `function` (all when empty).
    QStringList calls(const QString &function = QString()) const;
    static void clearTrace();

    static int openConnections();
    // The world as it is now, parsed by the caller as JSON.
    static QString world();

private:
    libzorv_handle m_handle = nullptr;
};
