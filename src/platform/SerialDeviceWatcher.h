// Tells when serial devices appear in or vanish from the directory that holds their nodes.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace platform {

class SerialDeviceWatcher : public QObject
{
    Q_OBJECT

public:
    // Changes are folded into one changed() this long after the first of a burst.
    static constexpr int settleMs = 200;

    // Watches defaultDirectory().
    explicit SerialDeviceWatcher(QObject *parent = nullptr);
    // Watches the given directory; an empty one watches nothing.
    explicit SerialDeviceWatcher(const QString &directory, QObject *parent = nullptr);
    ~SerialDeviceWatcher() override;

    // The directory named by the environment variable ZORV10_SERIAL_DEVICE_DIR when it is set
    // and not empty (tests and simulated worlds keep their device nodes elsewhere), else /dev.
    static QString defaultDirectory();

    QString directory() const { return m_directory; }
    void setDirectory(const QString &directory);
    // Names that count as serial devices, as a wildcard; "tty*" unless changed.
    void setNameFilter(const QString &wildcard);
    // False when the directory could not be watched (missing, no permission, no support).
    bool isWatching() const;

    // The device-change message of Windows (WM_DEVICECHANGE, 0x0219) among a window's native
    // events. On other systems no such message comes and this is always false.
    static bool isDeviceChangeMessage(const QByteArray &eventType, void *message);

signals:
    void changed();

private:
    void start();
    void stop();
    void onReadable();
    void noteName(const QString &name);
    void noteChange();

    QString m_directory;
    QRegularExpression m_filter;
    QTimer m_settle;
    int m_fd = -1;
    int m_watch = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
