#include "SearchModelItem.h"

#include "PortKeys.h"
#include "driver/SettingsKeys.h"

namespace {
const QString AutoUsb = QStringLiteral("auto");
} // namespace

QString SearchModelItem::statusText() const
{
    if (finished && !started)
        return tr("Остановлено");
    if (finished && found)
        return tr("Найдено!");
    if (finished)
        return failure.isEmpty() ? tr("Не найдено!") : tr("Не найдено!") + QStringLiteral(" (%1)").arg(failure);
    if (!settings.isEmpty())
        return tr("Проверяем %1...").arg(target());
    return comment;
}

void SearchModelItem::reset()
{
    settings.clear();
    started = false;
    found = false;
    finished = false;
    comment.clear();
    failure.clear();
}

LineSearchModelItem::LineSearchModelItem(Kind kind, const QString &key, const QString &description,
                                         const QMap<QString, QString> &baudRates)
    : SearchModelItem(kind)
    , m_key(key)
    , m_description(description)
    , m_baudRates(baudRates)
{
}

QString LineSearchModelItem::target() const
{
    return m_baudRates.value(settings.value(Key::BaudRate));
}

int LineSearchModelItem::expectedProbes() const
{
    return m_baudRates.size();
}

ComSearchModelItem::ComSearchModelItem(const QString &key, const QString &description,
                                       const QMap<QString, QString> &baudRates)
    : LineSearchModelItem(Serial, key, description, baudRates)
{
}

QString ComSearchModelItem::name() const
{
    return m_description;
}

int ComSearchModelItem::stage() const
{
    return 2;
}

QMap<QString, QString> ComSearchModelItem::searchSettings() const
{
    return {{Key::Port, PortKey::Serial}, {Key::ComFile, m_key}};
}

UsbSearchModelItem::UsbSearchModelItem(const QString &key, const QString &description,
                                       const QMap<QString, QString> &baudRates)
    : LineSearchModelItem(Usb, key, description, baudRates)
{
}

bool UsbSearchModelItem::isAuto() const
{
    return m_key == AutoUsb;
}

QString UsbSearchModelItem::name() const
{
    return isAuto() ? tr("USB (автоматически)") : m_description;
}

int UsbSearchModelItem::stage() const
{
    return isAuto() ? 0 : 1;
}

QMap<QString, QString> UsbSearchModelItem::searchSettings() const
{
    return {{Key::Port, PortKey::Usb}, {Key::UsbDevicePath, m_key}};
}

TcpSearchModelItem::TcpSearchModelItem()
    : SearchModelItem(Tcp)
{
}

QString TcpSearchModelItem::name() const
{
    return tr("TCP/IP");
}

int TcpSearchModelItem::stage() const
{
    return 0;
}

QMap<QString, QString> TcpSearchModelItem::searchSettings() const
{
    return {{Key::Port, PortKey::Tcp}};
}

QString TcpSearchModelItem::target() const
{
    return QStringLiteral("%1:%2").arg(settings.value(Key::IPAddress), settings.value(Key::IPPort));
}

int TcpSearchModelItem::expectedProbes() const
{
    return 0;
}
