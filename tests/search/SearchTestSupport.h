// Fixtures of the device search tests: the driver core's log, loopback scan targets and the
// emulated network device.
#pragma once

#include "search/NetworkScan.h"

#include <zorv10_sim.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUdpSocket>
#include <QWidget>
#include <memory>

namespace SearchTest {

// Messages that the search wrote to the driver core's log, as "<level> <message>".
inline QStringList searchLog()
{
    QStringList lines;
    const QStringList all = QString::fromUtf8(zorvsim_log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : all) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 3 && parts.at(0) == QLatin1String("FiscalPrinter"))
            lines << parts.at(1) + QLatin1Char(' ') + parts.at(2);
    }
    return lines;
}

// Values of one setting key that a handle other than `except` set, in call order.
inline QStringList settingValues(const QString &key, int exceptHandleId)
{
    QStringList values;
    const QString call = QStringLiteral(" libzorv_set_single_setting(\"%1\", \"").arg(key);
    const QStringList trace = QString::fromUtf8(zorvsim_trace()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : trace) {
        const int at = line.indexOf(call);
        if (at < 0 || line.left(at).toInt() == exceptHandleId)
            continue;
        const int start = at + call.size();
        values << line.mid(start, line.indexOf(QLatin1Char('"'), start) - start);
    }
    return values;
}

// Trace lines of one function (every function when empty) from handles other than `except`.
inline QStringList callsOf(const QString &function, int exceptHandleId)
{
    QStringList lines;
    const QString call = function.isEmpty() ? QStringLiteral(" libzorv_") : QLatin1Char(' ') + function + QLatin1Char('(');
    const QStringList trace = QString::fromUtf8(zorvsim_trace()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : trace) {
        const int at = line.indexOf(call);
        if (at > 0 && line.left(at).toInt() != exceptHandleId)
            lines << line;
    }
    return lines;
}

// What Qt itself reported while a test ran: a search is to print nothing into the host's stderr.
class QtMessages
{
public:
    QtMessages() { s_seen.clear(); m_previous = qInstallMessageHandler(&QtMessages::record); }
    ~QtMessages() { qInstallMessageHandler(m_previous); }
    QStringList seen() const
    {
        QMutexLocker lock(&s_mutex);
        return s_seen;
    }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&s_mutex);
        s_seen << message;
    }
    static inline QMutex s_mutex;
    static inline QStringList s_seen;
    QtMessageHandler m_previous = nullptr;
};

// Scan targets on loopback addresses only: one group per entry, the limited broadcast
// replaced by a loopback address as well.
inline NetworkScanTargets loopbackTargets(const QList<ScanInterface> &groups, const QHostAddress &limited,
                                          quint16 port)
{
    NetworkScanTargets targets;
    targets.interfaces = groups;
    targets.limitedBroadcast = limited;
    targets.port = port;
    return targets;
}

// A UDP port on 127.0.0.1 that this process holds and nobody answers on.
class SilentPort
{
public:
    SilentPort() { m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0); }
    quint16 port() const { return m_socket.localPort(); }
    NetworkScanTargets targets() const
    {
        return loopbackTargets({{QStringLiteral("lo"), {QHostAddress(QHostAddress::LocalHost)}}},
                               QHostAddress(QHostAddress::LocalHost), port());
    }
    ScanTargetsSource source() const
    {
        const NetworkScanTargets t = targets();
        return [t] { return t; };
    }

private:
    QUdpSocket m_socket;
};

inline QString netdevicePath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &relative : {QStringLiteral("/../sim/zorv10-netdevice"), QStringLiteral("/../../sim/zorv10-netdevice")}) {
        const QFileInfo file(dir + relative);
        if (file.isExecutable())
            return file.canonicalFilePath();
    }
    return QString();
}

// One emulated network device: answers discovery requests and accepts driver connections.
class NetDevice
{
public:
    struct Options {
        QString bind = QStringLiteral("127.0.0.2");
        quint16 discoveryPort = 0; // 0: any free port
        quint16 tcpPort = 0;
        QString replyAddress;      // empty: the bind address
        QString text;
        int replies = 1;
    };

    explicit NetDevice(const Options &options)
    {
        const QString ready = m_dir.filePath(QStringLiteral("ready"));
        QStringList args{QStringLiteral("--bind"), options.bind,
                         QStringLiteral("--discovery-port"), QString::number(options.discoveryPort),
                         QStringLiteral("--tcp-port"), QString::number(options.tcpPort),
                         QStringLiteral("--replies"), QString::number(options.replies),
                         QStringLiteral("--ready-file"), ready};
        if (!options.replyAddress.isEmpty())
            args << QStringLiteral("--reply-address") << options.replyAddress;
        if (!options.text.isEmpty())
            args << QStringLiteral("--text") << options.text;
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(netdevicePath(), args);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(ready) && m_process.state() != QProcess::NotRunning && waited.elapsed() < 5000)
            QThread::msleep(10);
        QFile file(ready);
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> ports = file.readAll().simplified().split(' ');
            if (ports.size() == 2) {
                m_udpPort = static_cast<quint16>(ports.at(0).toUInt());
                m_tcpPort = static_cast<quint16>(ports.at(1).toUInt());
            }
        }
    }

    ~NetDevice()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    NetDevice(const NetDevice &) = delete;
    NetDevice &operator=(const NetDevice &) = delete;

    bool isReady() const { return m_udpPort != 0 && m_tcpPort != 0; }
    quint16 udpPort() const { return m_udpPort; }
    quint16 tcpPort() const { return m_tcpPort; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_udpPort = 0;
    quint16 m_tcpPort = 0;
};

// A widget of the search window by object name; a missing one ends the test program.
template <typename T> T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s in the search dialog", name);
    return widget;
}

// No search runs: the search button is back.
inline bool isIdle(QWidget &d)
{
    return child<QPushButton>(d, "pbtnSearch")->isEnabled();
}

inline bool waitIdle(QWidget &d, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&d] { return isIdle(d); }, timeoutMs) || isIdle(d);
}

} // namespace SearchTest
