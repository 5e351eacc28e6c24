// Watching a device directory with inotify; on Windows the device-change message instead.
#include "SerialDeviceWatcher.h"

#include <QFile>
#include <QSocketNotifier>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace platform {

SerialDeviceWatcher::SerialDeviceWatcher(QObject *parent)
    : SerialDeviceWatcher(defaultDirectory(), parent)
{
}

SerialDeviceWatcher::SerialDeviceWatcher(const QString &directory, QObject *parent)
    : QObject(parent)
    , m_directory(directory)
{
    setNameFilter(QStringLiteral("tty*"));
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &SerialDeviceWatcher::changed);
    start();
}

SerialDeviceWatcher::~SerialDeviceWatcher()
{
    stop();
}

QString SerialDeviceWatcher::defaultDirectory()
{
    const QString given = qEnvironmentVariable("ZORV10_SERIAL_DEVICE_DIR");
    return given.isEmpty() ? QStringLiteral("/dev") : given;
}

void SerialDeviceWatcher::setDirectory(const QString &directory)
{
    if (directory == m_directory && isWatching())
        return;
    stop();
    m_directory = directory;
    start();
}

void SerialDeviceWatcher::setNameFilter(const QString &wildcard)
{
    m_filter = QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard));
}

bool SerialDeviceWatcher::isWatching() const
{
    return m_watch >= 0;
}

void SerialDeviceWatcher::noteName(const QString &name)
{
    if (m_filter.match(name).hasMatch())
        noteChange();
}

void SerialDeviceWatcher::noteChange()
{
    // The first change of a burst starts the timer; the rest fall within it.
    if (!m_settle.isActive())
        m_settle.start();
}

#if defined(Q_OS_LINUX)

void SerialDeviceWatcher::start()
{
    if (m_directory.isEmpty())
        return;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_watch = inotify_add_watch(m_fd, QFile::encodeName(m_directory).constData(),
                                IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
    if (m_watch < 0) {
        stop();
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SerialDeviceWatcher::onReadable);
}

void SerialDeviceWatcher::stop()
{
    m_settle.stop();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        close(m_fd); // drops the watch with it
    m_fd = -1;
    m_watch = -1;
}

void SerialDeviceWatcher::onReadable()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (event->mask & IN_Q_OVERFLOW)
                noteChange(); // events were lost: one of them may have been a device
            else if (event->len > 0)
                noteName(QFile::decodeName(event->name));
            if (event->mask & IN_IGNORED)
                m_watch = -1; // the directory itself went away
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

#else

// Other systems report device changes through their own messages (isDeviceChangeMessage).
void SerialDeviceWatcher::start() {}
void SerialDeviceWatcher::stop() { m_settle.stop(); }
void SerialDeviceWatcher::onReadable() {}

#endif

bool SerialDeviceWatcher::isDeviceChangeMessage(const QByteArray &eventType, void *message)
{
#if defined(Q_OS_WIN)
    constexpr UINT deviceChangeMessage = 0x0219;
    return eventType == "windows_generic_MSG" && message
        && static_cast<const MSG *>(message)->message == deviceChangeMessage;
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    return false;
#endif
}

} // namespace platform
