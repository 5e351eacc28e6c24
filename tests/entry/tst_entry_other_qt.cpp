// A process of the other Qt major than the library's: the entry point refuses it with -1 and a
// line that names the library it needs, and the CMake package refuses a project of that Qt.
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks that a process or project of the other Qt major is turned away, both at run time and when
// CMake configures. Either way a child process does the work: run starts it, limits its time and
// gathers exit code and output in a Run, which the tests then search. The run-time test starts a
// separate host program with the library's path; the CMake test installs the build once into a
// stage directory and configures a small generated project for each row against it.
struct Run {
    bool finished = false;
    // Stays -1 for a crash or a timeout, so neither can pass for a successful exit with 0.
    int exitCode = -1;
    QString out;
    QString err;
    QString describe() const { return QStringLiteral("exit %1\n%2\n%3").arg(exitCode).arg(out, err); }
};

// Time-bounded: a child that hangs is killed and reported as not finished.
Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    // Also false when the program could not be started at all, so finished covers that case too.
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        // Waits for the killed child to be gone; what it printed until then is still read below
        // and helps explain the hang.
        p.waitForFinished();
    }
    r.exitCode = r.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QString fileText(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty text as an empty one, so callers cannot
    // tell the two apart.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The lines of ours among what the process wrote to stderr.
QStringList ourLines(const QString &err)
{
    QStringList lines;
    for (const QString &line : err.split(QLatin1Char('\n'))) {
        // Leaves out messages from Qt or the platform. The prefix matches zorv10_gui-qt6 as well
        // as zorv10_gui.
        if (line.startsWith(QLatin1String("zorv10_gui")))
            lines << line;
    }
    return lines;
}

const QString otherQt = QString::number(ZORV_OTHER_QT_MAJOR);

} // namespace

class TestEntryOtherQt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostOfTheOtherQtGetsMinusOne_data();
    void hostOfTheOtherQtGetsMinusOne();
    void cmakePackage_data();
    void cmakePackage();

private:
    // Shared by all rows: it holds the stage, the generated projects and the host's runtime
    // directory, and is deleted with the test object.
    QTemporaryDir m_dir;
    // Lets the rows of cmakePackage share one installation.
    bool m_installed = false;
};

void TestEntryOtherQt::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestEntryOtherQt::hostOfTheOtherQtGetsMinusOne_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("offscreen") << "offscreen";
    // As at a till: there a second Qt would open windows of its own while the host's stand still.
    QTest::newRow("X display") << "xcb";
}

void TestEntryOtherQt::hostOfTheOtherQtGetsMinusOne()
{
    QFETCH(QString, platform);
    // A non-empty absent.txt means that there is no host program, and its text gives the reason
    // for the skip. Without it, a missing host is a failure.
    const QString absence = fileText(QStringLiteral(ZORV_OTHER_QT_HOST_DIR "/absent.txt"));
    if (!absence.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no host of Qt %1 to run: %2").arg(otherQt, absence)));
    const QString host = QStringLiteral(ZORV_OTHER_QT_HOST_DIR "/other_qt_host");
    QVERIFY2(QFile::exists(host), qPrintable(host));

    std::unique_ptr<VirtualDisplay> display;
    if (platform == QLatin1String("xcb")) {
        display = std::make_unique<VirtualDisplay>();
        if (!display->isRunning())
            QSKIP("no X server (Xvfb) could be started");
    }
    // Copied after the display has been started, since nothing else here tells the child which X
    // server to use.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display)
        env.remove(QStringLiteral("DISPLAY"));
    // Together with the private runtime directory this keeps the child away from a Wayland session
    // of the desktop the tests run on.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    const Run r = run(host, {QStringLiteral(ZORV_GUI_LIBRARY)}, env, 30000);
    QVERIFY2(r.finished, qPrintable(QStringLiteral("the host hung:\n") + r.describe()));
    // Makes sure that the host really runs the other major, otherwise the -1 would prove nothing.
    // The dot after the number ends the major version, so "Qt 6." matches 6.x only.
    QVERIFY2(r.out.contains(QStringLiteral("host runs Qt %1.").arg(otherQt)), qPrintable(r.describe()));
    // The line feed closes the number, so a result such as -12 does not match.
    QVERIFY2(r.out.contains(QLatin1String("result -1\n")), qPrintable(r.describe()));
    const QStringList lines = ourLines(r.err);
    // Exactly one line: the refusal must be reported, and not repeated.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QLatin1String(ZORV_OTHER_QT_LIBRARY)), qPrintable(lines.first()));
}

void TestEntryOtherQt::cmakePackage_data()
{
    QTest::addColumn<QString>("before");  // what the project finds before the library's package
    QTest::addColumn<bool>("found");

    QTest::newRow("this build's Qt") << QStringLiteral("find_package(Qt%1 REQUIRED COMPONENTS Core)").arg(ZORV_QT_MAJOR) << true;
    QTest::newRow("no Qt") << QString() << true;
    // Not REQUIRED, so that a missing package gets as far as the generated project's own check and
    // leads to a skip.
    QTest::newRow("the other Qt") << QStringLiteral("find_package(Qt%1 COMPONENTS Core)").arg(otherQt) << false;
    // Finds the Core package directly, without the umbrella package, so the refusal cannot depend
    // on the umbrella having been found.
    QTest::newRow("the other Qt's Core alone") << QStringLiteral("find_package(Qt%1Core)").arg(otherQt) << false;
}

void TestEntryOtherQt::cmakePackage()
{
    QFETCH(QString, before);
    QFETCH(bool, found);

    const QString stage = m_dir.filePath(QStringLiteral("stage"));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!m_installed) {
        const Run install = run(QStringLiteral(ZORV_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(ZORV_BINARY_DIR), QStringLiteral("--prefix"), stage},
                                env, 120000);
        QVERIFY2(install.finished && install.exitCode == 0, qPrintable(install.describe()));
        // Set only after a successful install, so a row that follows a failed one tries again.
        m_installed = true;
    }
    // Each row gets its own directory, such as project-no-Qt, because a shared CMake cache would
    // carry one row's found packages into the next.
    const QString source = m_dir.filePath(QStringLiteral("project-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(source));
    QFile list(source + QStringLiteral("/CMakeLists.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The project finds the row's Qt first and the library's package last. For rows that expect a
    // refusal it stops in between with its own message if the other Qt's Core target is absent.
    list.write(QStringLiteral("cmake_minimum_required(VERSION 3.16)\nproject(host CXX)\n%1\n"
                              "if(\"%2\" STREQUAL \"other\" AND NOT TARGET Qt%3::Core)\n"
                              "    message(FATAL_ERROR \"no Qt %3 package\")\nendif()\n"
                              "find_package(" ZORV_GUI_NAME " REQUIRED)\n")
                   .arg(before, found ? QStringLiteral("own") : QStringLiteral("other"), otherQt)
                   .toUtf8());
    list.close();
    const Run configure = run(QStringLiteral(ZORV_CMAKE),
                              {QStringLiteral("-S"), source, QStringLiteral("-B"), source + QStringLiteral("/build"),
                               QStringLiteral("-DCMAKE_PREFIX_PATH=") + stage},
                              env, 120000);
    QVERIFY2(configure.finished, qPrintable(configure.describe()));
    // Must come before the exit code is looked at: a missing Qt also fails the configure step and
    // would otherwise pass for the refusal under test.
    if (configure.err.contains(QStringLiteral("no Qt %1 package").arg(otherQt)))
        QSKIP(qPrintable(QStringLiteral("Qt %1's CMake package is not installed").arg(otherQt)));
    if (found) {
        QVERIFY2(configure.exitCode == 0, qPrintable(configure.describe()));
        return;
    }
    QVERIFY2(configure.exitCode != 0, qPrintable(configure.describe()));
    // The refusal has to point to the package for the project's own Qt: zorv10_gui-qt6 if the
    // other major is 6, zorv10_gui if not.
    const QString other = ZORV_OTHER_QT_MAJOR == 6 ? QStringLiteral("zorv10_gui-qt6") : QStringLiteral("zorv10_gui");
    QVERIFY2(configure.err.contains(QStringLiteral("find_package(%1)").arg(other)), qPrintable(configure.describe()));
}

QTEST_GUILESS_MAIN(TestEntryOtherQt)
#include "tst_entry_other_qt.moc"
