// How the examples test runs a host or a tool: a process with its environment, waited for,
// and what it printed.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace hostrun {

struct Run {
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
    QString describe() const
    {
        return QStringLiteral("exit %1%2\n--- stdout\n%3\n--- stderr\n%4")
            .arg(exitCode)
            .arg(finished ? QString() : QStringLiteral(" (did not finish)"), out, err);
    }
};

inline Run runProcess(const QString &program, const QStringList &args, const QProcessEnvironment &env, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QString sanitizeFlags()
{
    return QStringLiteral(ZORV_EXAMPLES_SANITIZE);
}

// What the hosts run with: the simulated driver core's default world, no real display.
inline QProcessEnvironment hostEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // As in a user's session; Qt would warn that there is none.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No session bus, also when the test is run by hand: on the X display Qt would start one.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral(ZORV_SESSION_BUS_ADDRESS));
    env.insert(QStringLiteral("ZORV10_SIM_WORLD"), QString());
    env.insert(QStringLiteral("ZORV10_LOG_FILE"), QString());
    if (!sanitizeFlags().isEmpty()) {
        // The host driver is preloaded ahead of the sanitizer runtime that the host links.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
    }
    return env;
}

} // namespace hostrun
