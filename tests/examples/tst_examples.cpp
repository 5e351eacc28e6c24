// The library as a host developer gets it: installed into a staging prefix, the example hosts
// built from outside the tree against it, run on the simulated driver core and driven to "ОК"
// and to "Отмена"; and the Debian packages made from the same build.
#include "HostRun.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace hostrun;

// Stages an install of the build tree, compiles the example hosts against that stage, then runs
// them as separate processes and judges their exit code, output and stderr. initTestCase() must
// come first: it fills the stage and m_builds, and the later tests look their host up in m_builds
// by name, so a broken example fails only the tests that use it. Tests that run a host take their
// environment from drivenHostEnvironment(), and most hand the outcome to checkHostRun(). The
// package tests go through makePackages(), which does its work once for the whole run. All output
// lands below one temporary directory.
class ExamplesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void sonames_data();
    void sonames();
    void versionMacros();
    void packageVersion_data();
    void packageVersion();
    void hosts_data();
    void hosts();
    void hostUnloadingTheLibrary();
    void stuckHostIsEnded_data();
    void stuckHostIsEnded();
    void debianPackages_data();
    void debianPackages();
    void hostOnPackages();

private:
    void checkHostRun(const Run &r, int result, bool printsSettings);
    QProcessEnvironment drivenHostEnvironment(const QString &steps) const;
    void makePackages();
    QString packageFile(const QString &package) const;
    // The stage directory doubles as the install prefix: with no argument this gives the prefix
    // itself with a trailing slash, and stage("bin/x") gives "<m_dir>/stage/bin/x". Paths passed
    // in must therefore be relative to the prefix.
    QString stage(const QString &path = QString()) const { return m_dir.path() + QStringLiteral("/stage/") + path; }
    QString libdir() const { return stage(QStringLiteral(ZORV_LIBDIR)); }
    QString work(const QString &path) const { return m_dir.path() + QLatin1Char('/') + path; }
    QString runtimeDir() const { return work(QStringLiteral("runtime")); }
    // Goes into PKG_CONFIG_PATH, so that pkg-config finds the staged .pc files in a prefix it does
    // not search by itself.
    QString pkgConfigPath() const { return libdir() + QStringLiteral("/pkgconfig"); }
    QStringList cmakeConfigure(const QString &source, const QString &binary) const;
    void buildExamples();

    // Holds the stage, the build directories, the packages and the unpacked root. QTemporaryDir
    // removes it all when the test object is destroyed, so nothing may rely on these paths
    // afterwards.
    QTemporaryDir m_dir;
    // Null until the end of initTestCase(). Only the X11 host's rows use it, and they are skipped
    // if the server is not running.
    std::unique_ptr<VirtualDisplay> m_display;
    // Build outcomes keyed by example name, plus "host-cc" and "unloading-host". An exit code of
    // -1 marks a build that timed out or crashed.
    QMap<QString, Run> m_builds;
    // Set only after CPack succeeded, so after a failed attempt the next test that needs the
    // packages tries again.
    bool m_packagesMade = false;
};

// Gives the arguments as a plain list without shell quoting: callers that start CMake directly
// pass it on as it is, and buildExamples() adds quotes because its commands go through a shell.
QStringList ExamplesTest::cmakeConfigure(const QString &source, const QString &binary) const
{
    QStringList args{QStringLiteral("-S"), source, QStringLiteral("-B"), binary, QStringLiteral("-G"),
                     QStringLiteral("Ninja"), QStringLiteral("-DCMAKE_PREFIX_PATH=") + stage(),
                     // This build's variant of the library: the Qt host's Qt, the C hosts' pkg-config name.
                     QStringLiteral("-DZORV_QT_MAJOR=%1").arg(ZORV_QT_MAJOR), QStringLiteral("-DZORV_GUI_PC=" ZORV_GUI_NAME)};
    // An instrumented library needs hosts compiled and linked with the same flags, so they go to
    // the C and C++ compilers and to the linker. Without flags the three variables are left out
    // and CMake keeps its defaults.
    if (!sanitizeFlags().isEmpty()) {
        for (const char *var : {"CMAKE_C_FLAGS", "CMAKE_CXX_FLAGS", "CMAKE_EXE_LINKER_FLAGS"})
            args << QStringLiteral("-D%1=%2").arg(QLatin1String(var), sanitizeFlags());
    }
    return args;
}

void ExamplesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(runtimeDir()));
    // A user's runtime directory is expected to be open to its owner alone, while mkpath() leaves
    // the mode to the umask. The path is later handed to hostEnvironment().
    QVERIFY(QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const Run install = runProcess(QStringLiteral(ZORV_CMAKE),
                                   {QStringLiteral("--install"), QStringLiteral(ZORV_BINARY_DIR),
                                    QStringLiteral("--prefix"), stage()},
                                   QProcessEnvironment::systemEnvironment(), 120000);
    // Nothing else can work without the stage. A failure in initTestCase() makes Qt Test skip all
    // the test functions.
    QVERIFY2(install.finished && install.exitCode == 0, qPrintable(install.describe()));
    // Asserts nothing itself: the outcomes are stored, and each test checks the build it depends
    // on.
    buildExamples();
    m_display = std::make_unique<VirtualDisplay>();
}

// Every example is built at once, each from outside the tree, the C host also by hand with
// the compiler and pkg-config alone.
void ExamplesTest::buildExamples()
{
    const QString cmake = QStringLiteral(ZORV_CMAKE);
    // Maps a build's name to one shell command line. The names must match those used in
    // hosts_data() and in the tests that read m_builds directly.
    QMap<QString, QString> scripts;
    for (const char *example : {"host", "qt-host", "x11-host", "glib-host"}) {
        const QString name = QLatin1String(example);
        const QString source = QStringLiteral(ZORV_SOURCE_DIR "/examples/") + name;
        // Binary directories are named "build-<example>", and the program paths in hosts_data()
        // spell that out, for example "build-qt-host/zorv10_qt_host". Change both together.
        const QString binary = work(QStringLiteral("build-") + name);
        // Each argument is put in single quotes for /bin/sh, so spaces in a path do not split it.
        // A path that itself holds a single quote would end the quoting early.
        QStringList configure = cmakeConfigure(source, binary);
        for (QString &arg : configure)
            arg = QLatin1Char('\'') + arg + QLatin1Char('\'');
        // The "&&" keeps the build from starting after a failed configure, so the exit code and
        // the end of the output belong to the step that failed.
        scripts[name] = QStringLiteral("'%1' %2 && '%1' --build '%3'").arg(cmake, configure.join(QLatin1Char(' ')), binary);
    }
    // The sanitizer flags and the pkg-config output stay unquoted on purpose: the shell has to
    // split them into separate arguments, and empty flags then add no argument at all.
    scripts[QStringLiteral("host-cc")] =
        QStringLiteral("'%1' %2 -o '%3' '%4' $(pkg-config --cflags --libs " ZORV_GUI_NAME " zorv10_sim)")
            .arg(QStringLiteral(ZORV_C_COMPILER), sanitizeFlags(), work(QStringLiteral("host-cc")),
                 QStringLiteral(ZORV_SOURCE_DIR "/examples/host/host.c"));
    // Takes only the compile flags of the GUI library and links just the simulated core. If the
    // library were linked too, it would stay loaded for the life of the process and dlclose()
    // would prove nothing. "-ldl" is there for dlopen() and its relatives.
    scripts[QStringLiteral("unloading-host")] =
        QStringLiteral("'%1' %2 -o '%3' '%4' $(pkg-config --cflags " ZORV_GUI_NAME " zorv10_sim) $(pkg-config --libs zorv10_sim) -ldl")
            .arg(QStringLiteral(ZORV_C_COMPILER), sanitizeFlags(), work(QStringLiteral("unloading-host")),
                 QStringLiteral(ZORV_SOURCE_DIR "/tests/examples/unloading_host.c"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PKG_CONFIG_PATH"), pkgConfigPath());
    QMap<QString, QProcess *> running;
    // All the processes are started before the first wait, so the builds run side by side and the
    // total time is near that of the slowest one.
    for (auto it = scripts.cbegin(); it != scripts.cend(); ++it) {
        auto *p = new QProcess(this);
        p->setProcessEnvironment(env);
        // Compiler errors go to stderr. Merging the channels puts them in Run::out in the order
        // they were written, where describe() can show them with the rest.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), it.value()});
        running[it.key()] = p;
    }
    for (auto it = running.cbegin(); it != running.cend(); ++it) {
        Run r;
        // The limit applies to each wait, not to the whole loop. The other builds go on while this
        // one is waited for, so later waits are usually short.
        r.finished = it.value()->waitForFinished(240000);
        // exitCode() means nothing after a crash or a timeout. Both become -1, which fails the
        // "exitCode == 0" checks in the tests.
        r.exitCode = r.finished && it.value()->exitStatus() == QProcess::NormalExit ? it.value()->exitCode() : -1;
        r.out = QString::fromUtf8(it.value()->readAll());
        m_builds[it.key()] = r;
        // Ends a shell that ran into the time limit and has no effect on one that has finished.
        // The wait after it collects the process before the object is deleted.
        it.value()->kill();
        it.value()->waitForFinished();
        delete it.value();
    }
}

// An empty linksTo means the path must be a file of its own; otherwise it is the name, in the same
// directory, that the link must point to. The library's three names form a chain: the plain ".so"
// points to the soname, and the soname to the file with the full version.
void ExamplesTest::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("linksTo");
    const QString lib = QStringLiteral(ZORV_LIBDIR "/");
    const QString include = QStringLiteral(ZORV_GUI_INCLUDEDIR "/zorv10/");
    const QString full = QStringLiteral("lib" ZORV_GUI_NAME ".so." ZORV_VERSION);
    const QString soname = QStringLiteral("lib" ZORV_GUI_NAME ".so.%1").arg(ZORV_VERSION_MAJOR);
    QTest::newRow("library") << lib + full << QString();
    QTest::newRow("soname link") << lib + soname << full;
    QTest::newRow("link for the linker") << lib + QStringLiteral("lib" ZORV_GUI_NAME ".so") << soname;
    QTest::newRow("entry point") << include + QStringLiteral("zorv10_gui.h") << QString();
    QTest::newRow("version header") << include + QStringLiteral("zorv10_gui_version.h") << QString();
    QTest::newRow("cmake package") << lib + QStringLiteral("cmake/" ZORV_GUI_NAME "/" ZORV_GUI_NAME "Config.cmake") << QString();
    QTest::newRow("cmake package version")
        << lib + QStringLiteral("cmake/" ZORV_GUI_NAME "/" ZORV_GUI_NAME "ConfigVersion.cmake") << QString();
    QTest::newRow("pkg-config library") << lib + QStringLiteral("pkgconfig/" ZORV_GUI_NAME ".pc") << QString();
    QTest::newRow("pkg-config simulation") << lib + QStringLiteral("pkgconfig/zorv10_sim.pc") << QString();
    QTest::newRow("simulated driver core") << lib + QStringLiteral("zorv10-sim/libzorv10.so") << QString();
    QTest::newRow("simulated core's targets") << lib + QStringLiteral("cmake/zorv10_sim/zorv10_simTargets.cmake") << QString();
    QTest::newRow("simulation control") << QStringLiteral("include/zorv10-sim/zorv10_sim.h") << QString();
    // The driver core's own header belongs to the driver core: only the stand-in has a copy.
    QTest::newRow("driver core interface") << QStringLiteral("include/zorv10-sim/zorv10/libzorv10.h") << QString();
    QTest::newRow("network register") << QStringLiteral("bin/zorv10-netdevice") << QString();
    QTest::newRow("world format") << QStringLiteral("share/zorv10-sim/WORLD.md") << QString();
    QTest::newRow("example world") << QStringLiteral("share/zorv10-sim/worlds/example.json") << QString();
}

void ExamplesTest::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, linksTo);
    // exists() follows links, so a link whose target was not installed fails here as well.
    const QFileInfo file(stage(path));
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    // symLinkTarget() returns an absolute path even when the link is stored as a relative one,
    // hence the directory put in front of the expected name. The other branch catches a link where
    // a real file should be.
    if (linksTo.isEmpty())
        QVERIFY2(!file.isSymLink(), qPrintable(file.filePath()));
    else
        QCOMPARE(QFile::symLinkTarget(file.filePath()), file.absolutePath() + QLatin1Char('/') + linksTo);
}

// The soname recorded inside the file is what a linked program asks the loader for, whatever the
// file itself is called. The links checked in installedFiles() help only if they agree with it.
void ExamplesTest::sonames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("soname");
    QTest::newRow("library") << QStringLiteral(ZORV_LIBDIR "/lib" ZORV_GUI_NAME ".so." ZORV_VERSION)
                             << QStringLiteral("lib" ZORV_GUI_NAME ".so.%1").arg(ZORV_VERSION_MAJOR);
    // The simulated core stands for the real one: same name, but never where the real one is.
    QTest::newRow("simulated driver core") << QStringLiteral(ZORV_LIBDIR "/zorv10-sim/libzorv10.so")
                                           << QStringLiteral("libzorv10.so");
}

void ExamplesTest::sonames()
{
    QFETCH(QString, path);
    QFETCH(QString, soname);
    const Run r = runProcess(QStringLiteral("readelf"), {QStringLiteral("-d"), stage(path)},
                             QProcessEnvironment::systemEnvironment(), 30000);
    QVERIFY2(r.exitCode == 0, qPrintable(r.describe()));
    // The brackets are part of readelf's output and pin the whole name: an expected "[libx.so.1]"
    // does not match a recorded "[libx.so.10]".
    QVERIFY2(r.out.contains(QStringLiteral("Library soname: [%1]").arg(soname)), qPrintable(r.out));
    // This check and the next look at the stage as a whole and not at the row's file. A simulated
    // core or its header in these places could be picked up instead of the real one, or clash with
    // it.
    QVERIFY2(!QFileInfo::exists(libdir() + QStringLiteral("/libzorv10.so")), "a driver core next to the library");
    QVERIFY2(!QFileInfo::exists(stage(QStringLiteral("include/zorv10/libzorv10.h"))), "the driver core's header where a real one goes");
}

// Compiles a small C program against the staged headers and compares what it prints with the
// version of this build, then asks pkg-config for the same number.
void ExamplesTest::versionMacros()
{
    const QString source = work(QStringLiteral("version.c"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The four numeric macros and the string macro are printed side by side, so a header in which
    // they disagree fails even if one of them is right.
    file.write("#include <zorv10/zorv10_gui.h>\n#include <stdio.h>\n"
               "int main(void) { printf(\"%d.%d.%d.%d %s\\n\", ZORV10_GUI_VERSION_MAJOR, ZORV10_GUI_VERSION_MINOR,"
               " ZORV10_GUI_VERSION_PATCH, ZORV10_GUI_VERSION_TWEAK, ZORV10_GUI_VERSION); return 0; }\n");
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PKG_CONFIG_PATH"), pkgConfigPath());
    const QString program = work(QStringLiteral("version"));
    // Only "--cflags" is asked for, since the program uses macros and calls nothing in the
    // library. It can then start without the loader having to find the library.
    const Run build = runProcess(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QStringLiteral("'%1' %2 -o '%3' '%4' $(pkg-config --cflags " ZORV_GUI_NAME ")")
                                                            .arg(QStringLiteral(ZORV_C_COMPILER), sanitizeFlags(), program, source)},
                                 env, 60000);
    QVERIFY2(build.exitCode == 0, qPrintable(build.describe()));
    const Run run = runProcess(program, {}, hostEnvironment(runtimeDir()), 30000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    QCOMPARE(run.out.trimmed(), QStringLiteral(ZORV_VERSION " " ZORV_VERSION));
    // pkg-config gives a host's build the same version as the header (and the About box).
    const Run modversion = runProcess(QStringLiteral("pkg-config"), {QStringLiteral("--modversion"), QStringLiteral(ZORV_GUI_NAME)},
                                      env, 30000);
    QVERIFY2(modversion.exitCode == 0, qPrintable(modversion.describe()));
    // section(' ', 1) takes what follows the first space, which is the string macro, and trimmed()
    // drops the line end from both sides.
    QCOMPARE(modversion.out.trimmed(), run.out.section(QLatin1Char(' '), 1).trimmed());
}

// The rule under test: a request is met by the same major version as long as it asks for nothing
// newer than what is installed. With 2.5 installed, "2" and "2.0" are found, while "2.99", "1" and
// "3" are refused.
void ExamplesTest::packageVersion_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("found");
    QTest::newRow("the same version") << QStringLiteral(ZORV_VERSION) << true;
    QTest::newRow("the major version alone") << QString::number(ZORV_VERSION_MAJOR) << true;
    QTest::newRow("an older minor version") << QStringLiteral("%1.0").arg(ZORV_VERSION_MAJOR) << true;
    // Holds as long as the library's own minor version stays below 99.
    QTest::newRow("a newer minor version") << QStringLiteral("%1.99").arg(ZORV_VERSION_MAJOR) << false;
    QTest::newRow("an older major version") << QString::number(ZORV_VERSION_MAJOR - 1) << false;
    QTest::newRow("a newer major version") << QString::number(ZORV_VERSION_MAJOR + 1) << false;
}

// Writes a minimal project that asks for the package and only configures it. REQUIRED turns a
// refused version into a failed configure, so CMake's exit code is the answer.
void ExamplesTest::packageVersion()
{
    QFETCH(QString, requested);
    QFETCH(bool, found);
    // One directory for each requested version, so that no row meets the CMake cache of another,
    // where an earlier find result would be kept.
    const QString dir = work(QStringLiteral("find-") + requested);
    QVERIFY(QDir().mkpath(dir));
    QFile file(dir + QStringLiteral("/CMakeLists.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // With a language, as a host's project has, CMake also looks in the multiarch directories.
    file.write(QStringLiteral("cmake_minimum_required(VERSION 3.16)\nproject(find LANGUAGES C)\n"
                              "find_package(" ZORV_GUI_NAME " %1 REQUIRED COMPONENTS sim)\n"
                              "if(NOT TARGET zorv10::gui OR NOT TARGET zorv10::sim)\n"
                              "  message(FATAL_ERROR \"targets missing\")\nendif()\n")
                   .arg(requested)
                   .toUtf8());
    file.close();
    const Run r = runProcess(QStringLiteral(ZORV_CMAKE), cmakeConfigure(dir, dir + QStringLiteral("/build")),
                             QProcessEnvironment::systemEnvironment(), 60000);
    // Checked apart from the exit code, because a configure that timed out must not pass for a
    // refused version in the rows that expect one.
    QVERIFY2(r.finished, qPrintable(r.describe()));
    QVERIFY2((r.exitCode == 0) == found, qPrintable(r.describe()));
}

// Crosses each host with both ways of leaving the dialog, which makes two rows for each entry of
// the table below.
void ExamplesTest::hosts_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("printsSettings");

    // Each host types an address into the dialog before leaving it: only "ОК" may keep it.
    const QString typed = QStringLiteral("leIPAddress=127.0.0.2,");
    // "build" is the key in m_builds, and "program" is relative to the work directory, or to the
    // source tree for the Python host. "before" and "after" are extra steps for hosts that open
    // the dialog from a window of their own and must be told to quit.
    struct Host {
        const char *name;
        const char *build;
        const char *program;
        const char *before;
        const char *after;
        bool printsSettings;
    };
    const Host hosts[] = {
        {"c host", "host", "build-host/zorv10_demo_host", "", "", true},
        {"c host built by hand", "host-cc", "host-cc", "", "", true},
        {"qt host", "qt-host", "build-qt-host/zorv10_qt_host", "actionDriverSettings,", ",actionQuit", true},
        {"x11 host", "x11-host", "build-x11-host/zorv10_x11_host", "", "", false},
        {"glib host", "glib-host", "build-glib-host/zorv10_glib_host", "", "", false},
        // Not built: the interpreter loads both libraries itself (ctypes).
        {"pyqt5 host", "pyqt5-host", "examples/pyqt5-host/host.py", "actionDriverSettings,", ",actionQuit", true},
    };
    for (const Host &host : hosts) {
        for (const bool ok : {true, false}) {
            const QString steps = QLatin1String(host.before) + typed + QLatin1String(ok ? "pbtnOk" : "pbtnCancel")
                + QLatin1String(host.after);
            QTest::addRow("%s, %s", host.name, ok ? "ОК" : "Отмена")
                << QString::fromLatin1(host.build) << QString::fromLatin1(host.program) << steps << (ok ? 0 : 1)
                << host.printsSettings;
        }
    }
}

// Sets up whatever the row's host needs in order to start, runs it, and leaves the common checks
// to checkHostRun().
void ExamplesTest::hosts()
{
    QFETCH(QString, build);
    QFETCH(QString, program);
    QFETCH(QString, steps);
    QFETCH(int, result);
    QFETCH(bool, printsSettings);

    QProcessEnvironment env = drivenHostEnvironment(steps);
    QString command = work(program);
    QStringList args;
    if (build == QStringLiteral("pyqt5-host")) {
        // A process that already holds Qt 5 cannot also take in a library built on another major
        // version of Qt.
        if (ZORV_QT_MAJOR != 5)
            QSKIP("a PyQt5 host holds Qt 5: it takes the Qt 5 variant of the library");
        if (!sanitizeFlags().isEmpty())
            QSKIP("an instrumented library does not load into an interpreter without the sanitizer's runtime");
        // The core by path (the simulated one, which the loader's search does not reach), the
        // library by its soname, which the loader finds through LD_LIBRARY_PATH.
        command = QStringLiteral(ZORV_PYTHON3);
        args << QStringLiteral(ZORV_SOURCE_DIR "/") + program << QStringLiteral("--core")
             << libdir() + QStringLiteral("/zorv10-sim/libzorv10.so");
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libdir());
    } else {
        // Looked up with contains() first, since operator[] would quietly insert an empty Run for
        // a misspelt name.
        QVERIFY2(m_builds.contains(build), qPrintable(build));
        const Run &built = m_builds[build];
        QVERIFY2(built.exitCode == 0, qPrintable(built.describe()));
    }
    // Built by hand with pkg-config's link line alone: the staging prefix is not one the
    // loader searches (the simulated core is found through its rpath).
    if (build == QStringLiteral("host-cc"))
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libdir());
    // This host is an X11 client, so it needs a real server, and Qt inside the library has to use
    // the xcb platform to show its dialog on the same display.
    if (build == QStringLiteral("x11-host")) {
        if (!m_display->isRunning())
            QSKIP("no X server could be started (Xvfb)");
        env.insert(QStringLiteral("DISPLAY"), m_display->display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    const Run r = runProcess(command, args, env, 90000);
    checkHostRun(r, result, printsSettings);
    // A failed QVERIFY2 in checkHostRun() returns from that function alone. Without this test the
    // code below would go on with a run that has already failed.
    if (QTest::currentTestFailed())
        return;
    if (build == QStringLiteral("glib-host")) {
        // The host ends its loop from its own timer, five ticks after the dialog returned.
        static const QRegularExpression ticks(QStringLiteral("timer ticks: \\d+ before the dialog returned, (\\d+) after"));
        const QRegularExpressionMatch m = ticks.match(r.out);
        // A line such as "timer ticks: 12 before the dialog returned, 5 after" captures "5". The
        // exact count shows that the host's own loop still turns after the dialog has gone; the
        // count before it depends on timing and is not checked.
        QVERIFY2(m.hasMatch(), qPrintable(r.describe()));
        QCOMPARE(m.captured(1).toInt(), 5);
    }
}

// A host that loads the library for each dialog and unloads it after: the application object the
// first call made outlives the unloading, so the library stays loaded and serves the second call.
void ExamplesTest::hostUnloadingTheLibrary()
{
    const Run &built = m_builds[QStringLiteral("unloading-host")];
    QVERIFY2(built.exitCode == 0, qPrintable(built.describe()));
    // An absolute path to the soname link, given to the host as its argument, so dlopen() does not
    // need to search for it.
    const QString library = libdir() + QStringLiteral("/lib" ZORV_GUI_NAME ".so.%1").arg(ZORV_VERSION_MAJOR);
    // One "pbtnCancel" for each of the two dialogs: the steps are used up across both calls within
    // the same process.
    const Run r = runProcess(work(QStringLiteral("unloading-host")), {library},
                             drivenHostEnvironment(QStringLiteral("pbtnCancel,pbtnCancel")), 90000);
    checkHostRun(r, 1, false);
    // checkHostRun() is content with a single "result: 1", so the full output is compared here to
    // prove that both dialogs returned and that the library was still loaded after each dlclose().
    QCOMPARE(r.out, QStringLiteral("result: 1\nloaded after dlclose: yes\nresult: 1\nloaded after dlclose: yes\n"));
}

// The host driver ends a host that does not end after its steps, or whose next step finds
// nothing to act on, naming what it waited for and the windows still up.
void ExamplesTest::stuckHostIsEnded_data()
{
    // The steps either stop while the dialog is still open or name a button that does not exist.
    // In the second row "pbtnOk" comes too late to matter, because the driver gives up at the step
    // before it.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("message");
    const QString dialog = QStringLiteral("windows up: ZorvSettingsDialog \"Свойства\"");
    QTest::newRow("a last step that does not end the host")
        << QStringLiteral("leIPAddress=127.0.0.2")
        << QStringLiteral("host driver: the host is still up 1 s after the last step \"leIPAddress\"; ") + dialog;
    QTest::newRow("a step with nothing to act on")
        << QStringLiteral("leIPAddress=127.0.0.2,pbtnNoSuchButton,pbtnOk")
        << QStringLiteral("host driver: nothing to act on for the step \"pbtnNoSuchButton\" in 1 s; ") + dialog;
}

void ExamplesTest::stuckHostIsEnded()
{
    QFETCH(QString, steps);
    QFETCH(QString, message);
    const Run &built = m_builds[QStringLiteral("host")];
    QVERIFY2(built.exitCode == 0, qPrintable(built.describe()));
    QProcessEnvironment env = drivenHostEnvironment(steps);
    // Shortens the driver's wait to one second. The expected messages contain "1 s", so the two
    // have to change together.
    env.insert(QStringLiteral("ZORV_HOST_QUIET_SECONDS"), QStringLiteral("1"));
    const Run r = runProcess(work(QStringLiteral("build-host/zorv10_demo_host")), {}, env, 60000);
    // The driver's own exit code, which sets this ending apart from a normal exit with 0 and from
    // the 90 or so seconds of a plain timeout.
    QVERIFY2(r.finished && r.exitCode == 3, qPrintable(r.describe()));
    // Splitting first makes this a comparison of whole lines: the message has to be a complete
    // line of stderr, including the list of windows at its end.
    QVERIFY2(r.err.split(QLatin1Char('\n')).contains(message), qPrintable(r.describe()));
    // The host prints its result once the dialog returns, so the absence of that line shows it was
    // ended with the dialog still open.
    QVERIFY2(!r.out.contains(QStringLiteral("result:")), qPrintable(r.describe()));
}

// The common verdict on a host run that ended by itself. The process must exit with 0 whichever
// button was pressed; "result" is what the dialog call returned, 0 for "ОК" and 1 for "Отмена". A
// failure here returns only to the caller, which has to test currentTestFailed() before it goes
// on.
void ExamplesTest::checkHostRun(const Run &r, int result, bool printsSettings)
{
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));
    // The line end belongs to the pattern, so that an expected 1 does not match a printed 10.
    QVERIFY2(r.out.contains(QStringLiteral("result: %1\n").arg(result)), qPrintable(r.describe()));
    if (printsSettings) {
        // Allows any spacing around the colon, since hosts may print the JSON compact or indented.
        static const QRegularExpression typedAddress(QStringLiteral("\"IPAddress\"\\s*:\\s*\"127\\.0\\.0\\.2\""));
        QVERIFY2(r.out.contains(QStringLiteral("settings: ")), qPrintable(r.describe()));
        // Works in both directions: with result 0 the typed address must be in the printed
        // settings, and with result 1 it must not be there.
        QVERIFY2(r.out.contains(typedAddress) == (result == 0), qPrintable(r.describe()));
    }
    // Nothing on stderr, but for what the offscreen platform itself says of every sized window.
    QStringList errors = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // removeAll() drops only lines equal to this text, so a longer message that merely contains it
    // still counts as an error.
    errors.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
    QVERIFY2(errors.isEmpty(), qPrintable(r.describe()));
}

// Preloading puts the driver into the host's process, so the examples need no test code of their
// own. The steps are separated by commas: a bare name is triggered, and "name=text" types the text
// into that field.
QProcessEnvironment ExamplesTest::drivenHostEnvironment(const QString &steps) const
{
    QProcessEnvironment env = hostEnvironment(runtimeDir());
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZORV_HOST_DRIVER));
    env.insert(QStringLiteral("ZORV_HOST_STEPS"), steps);
    return env;
}

void ExamplesTest::debianPackages_data()
{
    QTest::addColumn<QString>("package");
    // "Field: text": the package's control field holds the text.
    QTest::addColumn<QStringList>("relations");
    // Paths as dpkg-deb lists them, starting with "./" from the root of the package.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("notFiles");
    const QString lib = QStringLiteral("./usr/" ZORV_LIBDIR "/");
    const QString include = QStringLiteral("./usr/" ZORV_GUI_INCLUDEDIR "/zorv10/");
    const QString cmake = lib + QStringLiteral("cmake/" ZORV_GUI_NAME "/" ZORV_GUI_NAME);
    // The name without a version is what the linker looks for, so it belongs to the development
    // package and is listed as absent from the library's. The versioned names are split the other
    // way round.
    const QString library = lib + QStringLiteral("lib" ZORV_GUI_NAME ".so");
    const QString major = QString::number(ZORV_VERSION_MAJOR);
    // The driver core the library loads is any package's that provides it.
    QTest::newRow("library") << QStringLiteral(ZORV_DEB_LIB)
                             << QStringList{QStringLiteral("Depends: libqt%1widgets").arg(ZORV_QT_MAJOR),
                                            QStringLiteral("Depends: libzorv10-driver")}
                             << QStringList{library + QStringLiteral("." ZORV_VERSION), library + QLatin1Char('.') + major,
                                            QStringLiteral("./usr/share/doc/" ZORV_DEB_LIB "/copyright")}
                             << QStringList{library, QStringLiteral("./usr/include/")};
    QTest::newRow("development files")
        << QStringLiteral(ZORV_DEB_DEV) << QStringList{QStringLiteral("Depends: " ZORV_DEB_LIB " (= " ZORV_DEB_VERSION ")")}
        << QStringList{library, include + QStringLiteral("zorv10_gui.h"), include + QStringLiteral("zorv10_gui_version.h"),
                       cmake + QStringLiteral("Config.cmake"), cmake + QStringLiteral("ConfigVersion.cmake"),
                       lib + QStringLiteral("pkgconfig/" ZORV_GUI_NAME ".pc")}
        << QStringList{library + QStringLiteral("." ZORV_VERSION), lib + QStringLiteral("zorv10-sim/"),
                       QStringLiteral("./usr/include/zorv10/libzorv10.h")};
    // "Provides: libzorv10-driver" satisfies the dependency of the library package, so the
    // simulated core can be installed in place of a real one.
    QTest::newRow("simulated driver core")
        << QStringLiteral("zorv10-sim")
        << QStringList{QStringLiteral("Depends: libjsoncpp"), QStringLiteral("Provides: libzorv10-driver")}
        << QStringList{lib + QStringLiteral("zorv10-sim/libzorv10.so"), QStringLiteral("./usr/bin/zorv10-netdevice"),
                       QStringLiteral("./usr/share/zorv10-sim/WORLD.md"), QStringLiteral("./usr/share/zorv10-sim/worlds/example.json"),
                       QStringLiteral("./usr/include/zorv10-sim/zorv10/libzorv10.h"),
                       lib + QStringLiteral("pkgconfig/zorv10_sim.pc"), lib + QStringLiteral("cmake/zorv10_sim/zorv10_simTargets.cmake")}
        << QStringList{lib + QStringLiteral("libzorv10.so"), QStringLiteral("./usr/include/zorv10/")};
}

// The packages are made with CPack from this build tree, as scripts/package does from a
// release build of its own; dpkg-deb reads their control fields and file lists.
void ExamplesTest::debianPackages()
{
    QFETCH(QString, package);
    QFETCH(QStringList, relations);
    QFETCH(QStringList, files);
    QFETCH(QStringList, notFiles);

    // Its assertions return from makePackages() alone, hence the test of currentTestFailed()
    // before a package file is looked for.
    makePackages();
    if (QTest::currentTestFailed())
        return;
    const QString deb = packageFile(package);
    // On failure the message lists what CPack did write, which shows at once whether a name or a
    // version is off.
    QVERIFY2(QFileInfo::exists(deb), qPrintable(QDir(work(QStringLiteral("dist"))).entryList(QDir::Files).join(QLatin1Char(' '))));

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const Run fields = runProcess(QStringLiteral("dpkg-deb"),
                                  {QStringLiteral("-f"), deb, QStringLiteral("Package"), QStringLiteral("Version"),
                                   QStringLiteral("Depends"), QStringLiteral("Provides")},
                                  env, 30000);
    QVERIFY2(fields.exitCode == 0, qPrintable(fields.describe()));
    // The line end keeps a package whose name merely begins with the expected one from passing.
    QVERIFY2(fields.out.contains(QStringLiteral("Package: ") + package + QLatin1Char('\n')), qPrintable(fields.out));
    QVERIFY2(fields.out.contains(QStringLiteral("Version: " ZORV_DEB_VERSION "\n")), qPrintable(fields.out));
    const QStringList lines = fields.out.split(QLatin1Char('\n'));
    for (const QString &relation : relations) {
        // "Provides: libzorv10-driver" is split into the field "Provides: " and the text
        // "libzorv10-driver". The text is then looked for only in that field's line, so a name
        // found under another field does not count.
        const QString field = relation.section(QStringLiteral(": "), 0, 0) + QStringLiteral(": ");
        const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(field); });
        // The comparison with cend() comes first, since a field the package lacks gives no line to
        // read. contains() lets version suffixes and other dependencies stand around the text.
        QVERIFY2(line != lines.cend() && line->mid(field.size()).contains(relation.mid(field.size())),
                 qPrintable(relation + QStringLiteral(" not in\n") + fields.out));
    }

    const Run contents = runProcess(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb}, env, 30000);
    QVERIFY2(contents.exitCode == 0, qPrintable(contents.describe()));
    QStringList paths;
    for (const QString &line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "-rw-r--r-- root/root 123 2026-01-01 00:00 ./usr/lib/x -> target"
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Word 5, counted from 0, is the path. For a link the arrow and the target come after it,
        // so the entry is listed under its own name.
        if (words.size() >= 6)
            paths << words.at(5);
    }
    for (const QString &file : files)
        QVERIFY2(paths.contains(file), qPrintable(file + QStringLiteral(" not in\n") + contents.out));
    // A name ending in "/" stands for everything below that directory.
    for (const QString &file : notFiles) {
        for (const QString &path : paths) {
            // The entry "./usr/include/" rules out "./usr/include/zorv10/x.h" as well as the
            // directory itself, while a name without the slash rules out only that exact path.
            const bool below = file.endsWith(QLatin1Char('/')) ? path.startsWith(file) : path == file;
            QVERIFY2(!below, qPrintable(path + QStringLiteral(" should not be in ") + package));
        }
    }
}

// Runs CPack at most once in a successful test run. Callers must test currentTestFailed()
// afterwards, because a failure in here does not stop them.
void ExamplesTest::makePackages()
{
    if (m_packagesMade)
        return;
    const Run cpack = runProcess(QStringLiteral(ZORV_CPACK),
                                 {QStringLiteral("--config"), QStringLiteral(ZORV_BINARY_DIR "/CPackConfig.cmake"),
                                  QStringLiteral("-B"), work(QStringLiteral("dist"))},
                                 QProcessEnvironment::systemEnvironment(), 180000);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.describe()));
    m_packagesMade = true;
}

// Has to follow the file names CPack gives: package "x" at version 2.5 is expected as
// "dist/x_2.5_amd64.deb".
QString ExamplesTest::packageFile(const QString &package) const
{
    return QStringLiteral("%1/%2_%3_amd64.deb").arg(work(QStringLiteral("dist")), package, QStringLiteral(ZORV_DEB_VERSION));
}

// The packages hold all a host needs: unpacked into an empty root, the Qt host builds against
// them alone and runs.
void ExamplesTest::hostOnPackages()
{
    makePackages();
    if (QTest::currentTestFailed())
        return;
    const QString root = work(QStringLiteral("root"));
    for (const QString &package : {QStringLiteral(ZORV_DEB_LIB), QStringLiteral(ZORV_DEB_DEV), QStringLiteral("zorv10-sim")}) {
        // "-x" only extracts the files: it neither registers the package nor checks its
        // dependencies, so it needs no root rights and leaves the system as it was.
        const Run unpack = runProcess(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), packageFile(package), root},
                                      QProcessEnvironment::systemEnvironment(), 30000);
        QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.describe()));
    }
    const QString binary = work(QStringLiteral("build-qt-host-on-packages"));
    QStringList configure = cmakeConfigure(QStringLiteral(ZORV_SOURCE_DIR "/examples/qt-host"), binary);
    // Points the search at the unpacked packages and drops the stage from the arguments. Were the
    // stage still named, a file missing from the packages could be found there and the test would
    // prove nothing. The pattern is anchored and takes in the whole argument, so no part of the
    // old path is left.
    configure.replaceInStrings(QRegularExpression(QStringLiteral("^-DCMAKE_PREFIX_PATH=.*")),
                               QStringLiteral("-DCMAKE_PREFIX_PATH=") + root + QStringLiteral("/usr"));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const Run configured = runProcess(QStringLiteral(ZORV_CMAKE), configure, env, 120000);
    QVERIFY2(configured.exitCode == 0, qPrintable(configured.describe()));
    const Run built = runProcess(QStringLiteral(ZORV_CMAKE), {QStringLiteral("--build"), binary}, env, 180000);
    QVERIFY2(built.exitCode == 0, qPrintable(built.describe()));

    // The same steps as the Qt host's "ОК" row in hosts_data(), so this run is held to the same
    // outcome as the one built against the stage.
    const Run r = runProcess(binary + QStringLiteral("/zorv10_qt_host"), {},
                             drivenHostEnvironment(QStringLiteral("actionDriverSettings,leIPAddress=127.0.0.2,pbtnOk,actionQuit")),
                             90000);
    checkHostRun(r, 0, true);
}

QTEST_GUILESS_MAIN(ExamplesTest)
#include "tst_examples.moc"
