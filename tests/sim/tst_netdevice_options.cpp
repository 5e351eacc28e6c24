// The emulated network device's command line: what it answers without ever listening.
#include <QProcess>
#include <QtTest>

// Each row runs the real program once, to its end. No simulated world or handle is involved.
class TestNetDeviceOptions : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
};

void TestNetDeviceOptions::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // Where the usage goes (stdout or stderr), and the first line of the other channel.
    QTest::addColumn<bool>("usageOnStdout");
    QTest::addColumn<QString>("firstErrorLine");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << true << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << true << QString();
    QTest::newRow("--help after other options")
        << QStringList{"--bind", "127.0.0.1", "--help"} << 0 << true << QString();
    // An option takes the next argument as its value without looking at it, so "--help" is read
    // here as a port number and fails as one.
    QTest::newRow("a value that reads like --help is a value")
        << QStringList{"--tcp-port", "--help"} << 2 << false << "zorv10-netdevice: bad number";
    QTest::newRow("a missing value") << QStringList{"--bind"} << 2 << false
                                     << "zorv10-netdevice: missing value of --bind";
    QTest::newRow("an unknown option") << QStringList{"--verbose", "1"} << 2 << false
                                       << "zorv10-netdevice: unknown option --verbose";
    // 65535 is the highest port, so this is the first number that must be refused.
    QTest::newRow("a port out of range") << QStringList{"--tcp-port", "65536"} << 2 << false
                                         << "zorv10-netdevice: bad number";
}

void TestNetDeviceOptions::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(bool, usageOnStdout);
    QFETCH(QString, firstErrorLine);

    QProcess process;
    process.start(ZORV10_NETDEVICE, args);
    // Also catches a program that accepts the arguments and starts to listen: it would not end
    // within ten seconds.
    QVERIFY(process.waitForFinished(10000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);

    // Both outcomes print the usage, help on stdout and errors on stderr, so the same two checks
    // serve all rows.
    const QString usage = usageOnStdout ? out : err;
    const QString other = usageOnStdout ? err : out;
    QVERIFY2(usage.contains("usage: zorv10-netdevice [--bind ADDR]"), qPrintable(usage));
    QVERIFY2(usage.contains("zorv10-netdevice --help\n"), qPrintable(usage));
    if (usageOnStdout)
        QVERIFY2(other.isEmpty(), qPrintable(other));
    else {
        // An error message comes first on stderr and the usage follows it, so just the first line
        // is compared.
        QCOMPARE(err.section('\n', 0, 0), firstErrorLine);
        QVERIFY2(out.isEmpty(), qPrintable(out));
    }
}

QTEST_GUILESS_MAIN(TestNetDeviceOptions)
#include "tst_netdevice_options.moc"
