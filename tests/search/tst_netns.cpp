// The production network scan (every interface, 255.255.255.255, port 703) inside a network
// namespace that the test makes itself, with emulated devices answering there.
#include "SearchTestSupport.h"
#include "support/SimWorld.h"

#include "search/NetworkScan.h"
#include "search/SearchRoutine.h"
#include "search/SearchThreads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace SearchTest;

namespace {

const char ChildVariable[] = "ZORV_SEARCH_NETNS_CHILD";

struct Command {
    int exitCode = -1;
    QString output;
};

Command run(const QString &program, const QStringList &args, int timeoutMs = 30000,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return {-1, QStringLiteral("%1 does not start: %2").arg(program, process.errorString())};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return {-1, QStringLiteral("%1 took longer than %2 ms\n").arg(program).arg(timeoutMs)
                        + QString::fromLocal8Bit(process.readAll())};
    }
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromLocal8Bit(process.readAll())};
}

// The ways to a namespace of our own: as any user through a user namespace, or as root.
QList<QStringList> unshareVariants()
{
    return {{QStringLiteral("--net"), QStringLiteral("--map-root-user")}, {QStringLiteral("--net")}};
}

QStringList interfaceNames()
{
    QStringList names;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        names << iface.name();
    return names;
}

QJsonObject tcpDevice(int model, const QString &name, const QString &address, quint16 port)
{
    return QJsonObject{{"model", model}, {"name", name}, {"serial", "7"}, {"version", "1.0"}, {"fiscal", true},
                       {"channel", QJsonObject{{"port", 2}, {"ipAddress", address}, {"ipPort", port}}}};
}

} // namespace

class TestNetworkNamespace : public QObject
{
    Q_OBJECT

private slots:
    void productionScanInOwnNamespace();
    void scanWithoutNetworkIsOneLine();

private:
    void runInOwnNamespace(const char *function);
    void inNamespace();
    void withoutNetwork();
    bool setUpInterfaces();
};

void TestNetworkNamespace::productionScanInOwnNamespace()
{
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        inNamespace();
        return;
    }
    runInOwnNamespace("productionScanInOwnNamespace");
}

void TestNetworkNamespace::scanWithoutNetworkIsOneLine()
{
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        withoutNetwork();
        return;
    }
    runInOwnNamespace("scanWithoutNetworkIsOneLine");
}

// Runs this test program's function again inside a new network namespace.
void TestNetworkNamespace::runInOwnNamespace(const char *function)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (unshare.isEmpty() || ip.isEmpty())
        QSKIP("unshare or ip (util-linux, iproute2) is not installed: no network namespace can be made");
    if (netdevicePath().isEmpty())
        QFAIL("zorv10-netdevice is not built next to the tests");

    QStringList reasons;
    for (const QStringList &variant : unshareVariants()) {
        const Command probe = run(unshare, variant + QStringList{ip, "link", "add", "zprobe0", "type", "veth", "peer",
                                                                 "name", "zprobe1"});
        if (probe.exitCode != 0) {
            reasons << QStringLiteral("unshare %1: %2").arg(variant.join(' '), probe.output.trimmed());
            continue;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
        const QString name = QString::fromLatin1(function);
        const Command child = run(unshare, variant + QStringList{QCoreApplication::applicationFilePath(), name}, 60000, env);
        QVERIFY2(child.exitCode == 0, qPrintable(child.output));
        QVERIFY2(child.output.contains(QStringLiteral("PASS   : TestNetworkNamespace::%1()").arg(name)),
                 qPrintable(child.output));
        return;
    }
    QSKIP(qPrintable(QStringLiteral("no network namespace with virtual interfaces can be made here (%1)")
                         .arg(reasons.join(QStringLiteral("; ")))));
}

// A namespace where not even lo is up: no request can be sent. The production scan says so in
// one failure line and ends at once, and Qt prints nothing.
void TestNetworkNamespace::withoutNetwork()
{
    QCOMPARE(interfaceNames(), QStringList{"lo"});
    QStringList progress;
    QStringList failures;
    QList<NetworkReply> replies;
    {
        const QtMessages messages;
        replies = scanNetwork(interfaceScanTargets(),
                              {[&](const QString &t) { progress << t; }, [&](const QString &t) { failures << t; }});
        QCOMPARE(messages.seen(), QStringList());
    }
    QVERIFY(replies.isEmpty());
    QVERIFY2(failures.size() == 1, qPrintable(failures.join(" | ")));
    QVERIFY2(failures.first().startsWith(QStringLiteral("Запрос сканирования не отправлен на ")) &&
                 failures.first().contains(QStringLiteral("255.255.255.255 (")),
             qPrintable(failures.first()));
    QVERIFY(progress.contains(QStringLiteral("Сканируем сеть (255.255.255.255)...")));
}

bool TestNetworkNamespace::setUpInterfaces()
{
    const QList<QStringList> commands{
        {"link", "set", "lo", "up"},
        {"link", "add", "zv0", "type", "veth", "peer", "name", "zv0p"},
        {"link", "add", "zv1", "type", "veth", "peer", "name", "zv1p"},
        {"link", "add", "zv6", "type", "veth", "peer", "name", "zv6p"},
        {"addr", "add", "10.1.0.1/24", "broadcast", "10.1.0.255", "dev", "zv0"},
        {"addr", "add", "10.2.0.1/24", "broadcast", "10.2.0.255", "dev", "zv0"},
        {"addr", "add", "10.3.0.1/24", "broadcast", "10.3.0.255", "dev", "zv1"},
        {"-6", "addr", "add", "fd00:6::1/64", "dev", "zv6", "nodad"},
        {"link", "set", "zv0", "up"},
        {"link", "set", "zv0p", "up"},
        {"link", "set", "zv1", "up"},
        {"link", "set", "zv1p", "up"},
        {"link", "set", "zv6", "up"},
        {"link", "set", "zv6p", "up"},
        // The limited broadcast needs a way out of the namespace's own interfaces.
        {"route", "add", "default", "dev", "zv0"},
    };
    for (const QStringList &args : commands) {
        const Command c = run(QStringLiteral("ip"), args);
        if (c.exitCode != 0) {
            qWarning("ip %s: %s", qPrintable(args.join(' ')), qPrintable(c.output));
            return false;
        }
    }
    return true;
}

void TestNetworkNamespace::inNamespace()
{
    // Never broadcast on a machine's real interfaces: a new namespace has nothing but lo.
    QCOMPARE(interfaceNames(), QStringList{"lo"});
    QVERIFY(setUpInterfaces());

    NetDevice a({QStringLiteral("0.0.0.0"), DiscoveryPort, 0, QStringLiteral("10.1.0.1"), QStringLiteral("Касса А"), 1});
    QVERIFY(a.isReady());
    NetDevice b({QStringLiteral("0.0.0.0"), DiscoveryPort, 0, QStringLiteral("10.3.0.1"), QString(), 1});
    QVERIFY(b.isReady());

    // The targets: only interfaces with IPv4 broadcast addresses, in the machine's order.
    const NetworkScanTargets targets = interfaceScanTargets();
    QCOMPARE(targets.port, quint16(703));
    QCOMPARE(targets.limitedBroadcast, QHostAddress(QStringLiteral("255.255.255.255")));
    // Qt gives lo a broadcast address of its own (127.255.255.255) on some versions; it is
    // scanned like any other interface then.
    QStringList groups;
    int requests = 1;
    for (const ScanInterface &iface : targets.interfaces) {
        QStringList broadcasts;
        for (const QHostAddress &address : iface.broadcasts)
            broadcasts << address.toString();
        requests += broadcasts.size();
        groups << QStringLiteral("Сканируем сеть %1 (%2)...").arg(iface.name, broadcasts.join(QLatin1Char(',')));
    }
    const QStringList loopback = groups.filter(QStringLiteral("Сканируем сеть lo "));
    QVERIFY2(loopback.isEmpty() || loopback == QStringList{"Сканируем сеть lo (127.255.255.255)..."}, qPrintable(groups.join(" | ")));
    const QStringList expectedLines = loopback + QStringList{"Сканируем сеть zv0 (10.1.0.255,10.2.0.255)...",
                                                             "Сканируем сеть zv1 (10.3.0.255)...",
                                                             "Сканируем сеть (255.255.255.255)..."};
    QVERIFY2(groups + QStringList{"Сканируем сеть (255.255.255.255)..."} == expectedLines, qPrintable(groups.join(" | ")));

    QStringList progress;
    QStringList failures;
    const QList<NetworkReply> replies =
        scanNetwork(targets, {[&](const QString &t) { progress << t; }, [&](const QString &t) { failures << t; }});

    QCOMPARE(progress.filter(QStringLiteral("Сканируем сеть")), expectedLines);
    // Each device hears every request (two on zv0, one on zv1, the limited broadcast, and lo's
    // where it has one) and answers each to the address the request came from, which is where
    // the answer then comes from. Only an answer from the address it names is kept, once; the
    // others are told one by one.
    QStringList addresses;
    for (const NetworkReply &r : replies) {
        addresses << r.address;
        QCOMPARE(r.port, r.address == QLatin1String("10.1.0.1") ? a.tcpPort() : b.tcpPort());
        QCOMPARE(r.text, r.address == QLatin1String("10.1.0.1") ? QStringLiteral("Касса А") : QString());
    }
    QVERIFY2(addresses == (QStringList{"10.1.0.1", "10.3.0.1"}), qPrintable(addresses.join(' ')));
    QCOMPARE(progress.filter(QStringLiteral("Получен ответ на сканирование от ")).size(), 2);
    const QRegularExpression skipped(QStringLiteral("^Ответ на сканирование от (\\S+) указывает другой адрес \\((\\S+)\\): пропущен$"));
    // The request to 10.2.0.255 goes out from 10.2.0.1, and so come both devices' answers to it.
    QVERIFY2(failures.filter(QStringLiteral(" от 10.2.0.1 ")).size() == 2, qPrintable(failures.join(" | ")));
    for (const QString &line : failures) {
        const QRegularExpressionMatch match = skipped.match(line);
        QVERIFY2(match.hasMatch() && match.captured(1) != match.captured(2), qPrintable(line));
    }

    // The TCP/IP row with its production scan: every reply probed over a real connection.
    const QJsonObject w{{"lists", QJsonObject{{"AutoModels", QJsonArray{QJsonObject{{"key", "61"}, {"description", "1"}},
                                                                        QJsonObject{{"key", "62"}, {"description", "2"}}}}}},
                        {"devices", QJsonArray{tcpDevice(61, "ЗОРВ-Ф 01", "10.1.0.1", a.tcpPort()),
                                               tcpDevice(62, "ЗОРВ-Ф 02", "10.3.0.1", b.tcpPort())}}};
    SimWorld sim(QString::fromUtf8(QJsonDocument(w).toJson(QJsonDocument::Compact)));
    SearchRoutine routine(0, {{"Port", "2"}}, QString());
    routine.setAutoDelete(false);
    QStringList found;
    connect(&routine, &SearchRoutine::found, this, [&found](int, const QString &info) { found << info; });
    routine.run();
    waitForSearchThreads(); // lines told on this, the GUI, thread are written on the search's pool

    QCOMPARE(found, (QStringList{"ЗОРВ-Ф 01, №7, версия: 1.0, ФИСК.", "ЗОРВ-Ф 02, №7, версия: 1.0, ФИСК."}));
    const QStringList log = searchLog();
    QStringList logged;
    for (const QString &line : expectedLines)
        logged << QStringLiteral("2 [ПОИСК] ") + line;
    QCOMPARE(log.filter(QStringLiteral("Сканируем сеть")), logged);
    QCOMPARE(log.filter(QStringLiteral("2 [ПОИСК] ККТ найдена по TCP/IP [10.3.0.1]")).size(), 1);
    QCOMPARE(SimWorld::openConnections(), 0);
}

QTEST_GUILESS_MAIN(TestNetworkNamespace)
#include "tst_netns.moc"
