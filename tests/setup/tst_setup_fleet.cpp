// The fleet example: the Ansible playbook run with ansible-playbook over its local connection
// against two tills, each a simulated register of its own; a second run changes nothing.
#include "SetupRun.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace setuptest;

// Builds one temporary directory with a home and a world file for each till, writes an inventory
// that points the playbook at them, and plays it twice. The first play has to report three changes
// for each till and leave the new values in its world file; the second, over the same files, has
// to report none. Both plays go through one lambda, so they differ only in the state the first has
// left behind.
class TestSetupFleet : public QObject
{
    Q_OBJECT

private slots:
    void playbookSetsUpEachTillOnceAndThenNothing();
};

namespace {

struct Till {
    // Serves as the inventory's host name, the till's directory under the temporary one and the
    // key looked up in the recap, so it must differ between tills.
    QString name;
    QString comFile;
    int baudRate;
    QString serial;
};

// Each till's "changed=" of the play's recap; -1 for a till the recap does not list or that failed.
int changedOf(const QString &recap, const QString &till)
{
    // The name is escaped to be matched literally, and the multiline option lets ^ match at the
    // start of each recap line. "till-01 : ok=5 changed=3 unreachable=0 failed=0" gives 3; the
    // same line with failed=1 does not match and gives -1.
    const QRegularExpression line(QStringLiteral("^%1\\s*:\\s*ok=\\d+\\s+changed=(\\d+)\\s+unreachable=0\\s+failed=0")
                                      .arg(QRegularExpression::escape(till)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(recap);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString settingValue(const QString &worldPath, const QString &number)
{
    // Going through QVariant turns a JSON number and a JSON string into the same text, so 2 and
    // "2" both read as "2". A setting that is absent gives an empty string.
    return firstDeviceSettings(worldPath).value(number).toObject().value(QStringLiteral("value")).toVariant().toString();
}

} // namespace

void TestSetupFleet::playbookSetsUpEachTillOnceAndThenNothing()
{
    const QString ansible = QStandardPaths::findExecutable(QStringLiteral("ansible-playbook"));
    // A missing Ansible fails the test instead of skipping it.
    QVERIFY2(!ansible.isEmpty(), "ansible-playbook is not installed (scripts/install-deps installs ansible-core)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const QList<Till> tills = {{QStringLiteral("till-01"), QStringLiteral("/dev/ttyS0"), 57600, QStringLiteral("0001234567")},
                               {QStringLiteral("till-02"), QStringLiteral("/dev/ttyUSB0"), 115200, QStringLiteral("0007777777")}};
    QString inventory = QStringLiteral("[tills]\n");
    for (const Till &till : tills) {
        const QString home = dir.filePath(till.name);
        QVERIFY(QDir().mkpath(home));
        const QString world = home + QStringLiteral("/world.json");
        // The channel here and the settings below are filled from the same till, so the simulated
        // register and the program agree on port and speed.
        QVERIFY(writeFile(world, worldWith([&](QJsonObject &d) {
            d.insert(QStringLiteral("serial"), till.serial);
            d.insert(QStringLiteral("channel"), QJsonObject{{QStringLiteral("port"), 0}, {QStringLiteral("comFile"), till.comFile},
                                                           {QStringLiteral("baudRate"), till.baudRate}});
        })));
        const QJsonObject settings{{QStringLiteral("Model"), 61}, {QStringLiteral("ComFile"), till.comFile},
                                   {QStringLiteral("BaudRate"), till.baudRate}};
        // The checks after the play read the register's values from this same world.json, so what
        // a run changes has to end up in that file.
        const QJsonObject environment{{QStringLiteral("ZORV10_SIM_WORLD"), world},
                                      {QStringLiteral("ZORV10_SIM_WORLD_KEEP"), QStringLiteral("1")}};
        // Each host takes one line, which is why the JSON is written compact, and single quotes
        // keep its double quotes intact. All five values go in with one arg() call: replaced in a
        // single pass, a percent sign inside a path or the JSON is not taken for a placeholder.
        inventory += QStringLiteral("%1 ansible_connection=local ansible_python_interpreter=/usr/bin/python3 "
                                    "zorv10_setup=%2 zorv_settings_path=%3/settings.json zorv_params_path=%3/params.json "
                                    "zorv_settings='%4' zorv_environment='%5'\n")
                         .arg(till.name, QStringLiteral(ZORV_SETUP_PROGRAM), home,
                              QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)),
                              QString::fromUtf8(QJsonDocument(environment).toJson(QJsonDocument::Compact)));
    }
    const QString inventoryPath = dir.filePath(QStringLiteral("inventory.ini"));
    QVERIFY(writeFile(inventoryPath, inventory.toUtf8()));

    const auto play = [&] {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home and both Ansible temporary directories lie inside the test's own directory, so the
        // play leaves nothing in the user's home and the directory's removal takes it all away.
        env.insert(QStringLiteral("HOME"), dir.path());
        // Colour codes around the host name or the counts would keep changedOf() from matching the
        // recap.
        env.insert(QStringLiteral("ANSIBLE_NOCOLOR"), QStringLiteral("1"));
        env.insert(QStringLiteral("ANSIBLE_LOCAL_TEMP"), dir.filePath(QStringLiteral(".ansible-tmp")));
        env.insert(QStringLiteral("ANSIBLE_REMOTE_TEMP"), dir.filePath(QStringLiteral(".ansible-tmp")));
        env.insert(QStringLiteral("ANSIBLE_RETRY_FILES_ENABLED"), QStringLiteral("0"));
        // With neither variable inherited, the programs the play starts get no display from the
        // session the test runs in.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        // One stream for both outputs, so a failed check prints Ansible's errors in their place
        // among the task lines.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(ansible, {QStringLiteral("-i"), inventoryPath,
                                QStringLiteral(ZORV_SOURCE_DIR "/examples/fleet/site.yml")});
        process.waitForFinished(240000);
        const QString output = QString::fromUtf8(process.readAll());
        return qMakePair(process.exitCode(), output);
    };

    const auto first = play();
    QVERIFY2(first.first == 0, qPrintable(first.second));
    for (const Till &till : tills) {
        // Its settings file, the parameters file and the register's new values.
        QVERIFY2(changedOf(first.second, till.name) == 3, qPrintable(first.second));
        const QString world = dir.filePath(till.name + QStringLiteral("/world.json"));
        QCOMPARE(settingValue(world, QStringLiteral("20")), QStringLiteral("⇌ООО «Ландыш»"));
        QCOMPARE(settingValue(world, QStringLiteral("40")), QStringLiteral("ofd.landysh.example"));
        QCOMPARE(settingValue(world, QStringLiteral("6")), QStringLiteral("2"));
    }

    // The same inventory and files again. Comparing with 0 also catches a till that failed or is
    // not in the recap, since changedOf() gives -1 for those.
    const auto second = play();
    QVERIFY2(second.first == 0, qPrintable(second.second));
    for (const Till &till : tills)
        QVERIFY2(changedOf(second.second, till.name) == 0, qPrintable(second.second));
}

QTEST_MAIN(TestSetupFleet)
#include "tst_setup_fleet.moc"
