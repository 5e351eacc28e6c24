// Hosts the entry point cannot serve get -1, one line on stderr and an untouched driver core,
// where Qt left alone would end the whole process.
#include <zorv10/zorv10_gui.h>

#include "entry/StderrCapture.h"
#include "platform/DisplayAvailability.h"
#include "platform/QtCompat.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <thread>

namespace {

const char *const HostArgument = "--host";

// The child process: a host of the given kind ("core", "gui" or "none" for no application
// object at all) calls the entry point once and reports what it saw on stdout.
int runHost(const QByteArray &kind)
{
    static char name[] = "host";
    static char *argv[] = {name, nullptr};
    static int argc = 1;
    std::unique_ptr<QCoreApplication> application;
    if (kind == "core")
        application = std::make_unique<QCoreApplication>(argc, argv);
    else if (kind == "gui")
        application = std::make_unique<QGuiApplication>(argc, argv);

    SimWorld world;
    const QString settings = world.settingsJson();
    const int handles = zorvsim_live_handles();
    SimWorld::clearTrace();
    const int result = libzorv_gui_show_properties(world.handle(), 2, nullptr, "");
    std::printf("result %d\n", result);
    std::printf("driver calls %d\n", int(SimWorld::trace().size()));
    std::printf("handles %d\n", zorvsim_live_handles() - handles);
    std::printf("settings %s\n", world.settingsJson() == settings ? "kept" : "changed");
    std::printf("application %s\n", QCoreApplication::instance() == application.get() ? "kept" : "made");
    return 0;
}

// A display number no X server of this machine listens on.
QString absentDisplay()
{
    int number = 65000;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    return QStringLiteral(":%1").arg(number);
}

// A platform plug-in folder holding a Wayland plug-in, or none; what the file holds does not matter
// to a look for the plug-in.
QString pluginFolder(bool withWayland)
{
    static QTemporaryDir with;
    static QTemporaryDir without;
    static const bool made = [] {
        QFile plugin(with.filePath(QStringLiteral("libqwayland-generic.so")));
        return plugin.open(QIODevice::WriteOnly);
    }();
    Q_UNUSED(made)
    return withWayland ? with.path() : without.path();
}

// Whether Qt's own plug-in folder has a Wayland plug-in, which no environment can hide.
bool systemHasWaylandPlugin()
{
    const QDir platforms(platform::qtInstallPath(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty();
}

// What else decides the platform Qt starts on, removed so that each row says it all.
const QStringList sessionUnset = {"XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
                                  "QT_QPA_PLATFORM_PLUGIN_PATH"};

void checkOneLineWhy(const QString &stderrText, const QString &reason)
{
    const QStringList lines = stderrText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QLatin1String("zorv10_gui: ")), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
}

// Sets environment variables for one test and puts them back after it.
class EnvironmentOverride
{
public:
    // "NAME=value" sets, "NAME" alone removes.
    explicit EnvironmentOverride(const QStringList &changes)
    {
        for (const QString &change : changes) {
            const QByteArray name = change.section(QLatin1Char('='), 0, 0).toLatin1();
            m_saved.append({name, qgetenv(name.constData()), qEnvironmentVariableIsSet(name.constData())});
            if (change.contains(QLatin1Char('=')))
                qputenv(name.constData(), change.section(QLatin1Char('='), 1).toLocal8Bit());
            else
                qunsetenv(name.constData());
        }
    }
    ~EnvironmentOverride()
    {
        for (const Saved &saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name.constData(), saved.value);
            else
                qunsetenv(saved.name.constData());
        }
    }

private:
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

} // namespace

class TestEntryRefusedHosts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void refusedInItsOwnProcess_data();
    void refusedInItsOwnProcess();
    void callFromAnotherThreadIsRefused();
    void displayFoundOrNot_data();
    void displayFoundOrNot();
};

void TestEntryRefusedHosts::cleanup()
{
    ModalDriver::clearActions();
    QTRY_COMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestEntryRefusedHosts::refusedInItsOwnProcess_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("environment"); // "NAME=value" sets, "NAME" removes
    QTest::addColumn<QString>("reason");
    const QStringList noDisplay = QStringList{"DISPLAY", "WAYLAND_DISPLAY"} + sessionUnset;
    QTest::newRow("QCoreApplication host") << "core" << QStringList() << "is a QCoreApplication, not a QApplication";
    QTest::newRow("QGuiApplication host") << "gui" << QStringList() << "is a QGuiApplication, not a QApplication";
    QTest::newRow("no display at all")
        << "none" << noDisplay + QStringList{"QT_QPA_PLATFORM"}
        << "none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set";
    QTest::newRow("xcb named without a DISPLAY")
        << "none" << noDisplay + QStringList{"QT_QPA_PLATFORM=xcb"} << "DISPLAY is not set";
    QTest::newRow("an X server that does not answer")
        << "none" << QStringList{"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DISPLAY=" + absentDisplay()}
        << "cannot be reached";
    QTest::newRow("a Wayland display outside a Wayland session")
        << "none" << noDisplay + QStringList{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY=wayland-0"}
        << "Qt starts on X11 unless the session is a Wayland one";
}

void TestEntryRefusedHosts::refusedInItsOwnProcess()
{
    QFETCH(QString, host);
    QFETCH(QStringList, environment);
    QFETCH(QString, reason);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A QGuiApplication host would otherwise say on stderr that it made one of its own.
    const QTemporaryDir runtimeDir;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    for (const QString &change : environment) {
        if (change.contains(QLatin1Char('=')))
            env.insert(change.section(QLatin1Char('='), 0, 0), change.section(QLatin1Char('='), 1));
        else
            env.remove(change);
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(HostArgument), host});
    QVERIFY(child.waitForFinished(60000));

    // An abort or a qFatal would end the child by a signal or with another code.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList report = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(report, QStringList({"result -1", "driver calls 0", "handles 0", "settings kept", "application kept"}));
    checkOneLineWhy(QString::fromLocal8Bit(child.readAllStandardError()), reason);
}

void TestEntryRefusedHosts::callFromAnotherThreadIsRefused()
{
    SimWorld world;
    const int handles = zorvsim_live_handles();
    const QStringList pathsBefore = QCoreApplication::libraryPaths();
    int result = 0;
    StderrCapture capture;
    std::thread([&] { result = libzorv_gui_show_properties(world.handle(), 2, nullptr, ""); }).join();
    const QString written = capture.finish();

    QCOMPARE(result, -1);
    checkOneLineWhy(written, QStringLiteral("not the application's GUI thread"));
    QCOMPARE(SimWorld::trace(), QStringList());
    QCOMPARE(zorvsim_live_handles(), handles);
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());

    // The same host on its GUI thread is served.
    ModalDriver::whenModal(ModalDriver::clickButton(QStringLiteral("pbtnCancel")));
    QCOMPARE(libzorv_gui_show_properties(world.handle(), 2, nullptr, ""), 1);
}

void TestEntryRefusedHosts::displayFoundOrNot_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("found");
    const QStringList clear = QStringList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"} + sessionUnset;
    const QStringList waylandSession = {"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0"};
    QTest::newRow("nothing set") << clear << false;
    QTest::newRow("offscreen named") << clear + QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
    // Qt 5 starts on xcb unless the session is a Wayland one.
    QTest::newRow("a Wayland display outside a Wayland session") << clear + QStringList{"WAYLAND_DISPLAY=wayland-0"}
                                                                 << false;
    QTest::newRow("a Wayland session with the plug-in")
        << clear + waylandSession + QStringList{"QT_QPA_PLATFORM_PLUGIN_PATH=" + pluginFolder(true)} << true;
    QTest::newRow("a Wayland session without the plug-in")
        << clear + waylandSession + QStringList{"QT_QPA_PLATFORM_PLUGIN_PATH=" + pluginFolder(false)} << false;
    // There Qt ignores the session type and starts on xcb.
    QTest::newRow("a Wayland session of GNOME")
        << clear + waylandSession
               + QStringList{"XDG_CURRENT_DESKTOP=GNOME", "QT_QPA_PLATFORM_PLUGIN_PATH=" + pluginFolder(true)}
        << false;
    QTest::newRow("xcb named, only a Wayland display")
        << clear + QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"} << false;
    QTest::newRow("xcb with offscreen to fall back on") << clear + QStringList{"QT_QPA_PLATFORM=xcb;offscreen"} << true;
    QTest::newRow("DISPLAY of no server") << clear + QStringList{"DISPLAY=" + absentDisplay()} << false;
    QTest::newRow("empty values count as unset")
        << clear + QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="} << false;
}

void TestEntryRefusedHosts::displayFoundOrNot()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, found);
    if (!found && systemHasWaylandPlugin() && environment.contains(QStringLiteral("XDG_SESSION_TYPE=wayland"))
        && !environment.contains(QStringLiteral("XDG_CURRENT_DESKTOP=GNOME")))
        QSKIP("Qt's own plug-in folder has a Wayland plug-in");
    const EnvironmentOverride override(environment);
    const QString why = platform::whyNoDisplay();
    QVERIFY2(why.isEmpty() == found, qPrintable(why));
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], HostArgument) == 0)
        return runHost(argv[2]);
    QApplication app(argc, argv);
    TestEntryRefusedHosts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entry_refused_hosts.moc"
