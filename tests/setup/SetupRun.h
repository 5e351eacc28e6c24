// Runs zorv10-setup as a process, as a script would: no display, a simulated world of the test's
// own kept in a file, what it printed and how it ended.
#pragma once

#include "driver/Settings.h"

#include <zorv10_sim.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace setuptest {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// The environment of a till with no display: the world file, kept by the simulated core.
inline QProcessEnvironment tillEnvironment(const QString &worldPath)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ZORV10_LOG_FILE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ZORV10_SIM_WORLD"), worldPath);
    env.insert(QStringLiteral("ZORV10_SIM_WORLD_KEEP"), QStringLiteral("1"));
    return env;
}

inline Run run(const QStringList &arguments, const QString &worldPath, int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(tillEnvironment(worldPath));
    process.start(QStringLiteral(ZORV_SETUP_PROGRAM), arguments);
    Run result;
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = "<did not run to its end>";
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot be read>");
}

// The built-in world with its first device changed as given.
inline QByteArray worldWith(const std::function<void(QJsonObject &device)> &change)
{
    // The in-process core made first: the check at the test program's end asks it, and it must
    // not be made anew there from a default world already destroyed.
    zorvsim_overlaps();
    QJsonObject world = QJsonDocument::fromJson(QByteArray(zorvsim_default_world())).object();
    QJsonArray devices = world.value(QStringLiteral("devices")).toArray();
    QJsonObject first = devices.at(0).toObject();
    change(first);
    devices[0] = first;
    world.insert(QStringLiteral("devices"), devices);
    return QJsonDocument(world).toJson();
}

// The first device's own settings in the world file as it is now.
inline QJsonObject firstDeviceSettings(const QString &worldPath)
{
    const QJsonObject world = QJsonDocument::fromJson(contents(worldPath)).object();
    return world.value(QStringLiteral("devices")).toArray().at(0).toObject().value(QStringLiteral("settings")).toObject();
}

// The driver settings that reach the built-in world's first device.
inline QByteArray firstDeviceSettingsFile(int model = 61, const QString &comFile = QStringLiteral("/dev/ttyS0"))
{
    Settings settings;
    settings.setModel(model);
    settings.setPort(0);
    settings.setComFile(comFile);
    settings.setBaudRate(57600);
    return settingsText(settings).toUtf8();
}

} // namespace setuptest
