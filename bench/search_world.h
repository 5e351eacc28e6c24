// What the search benchmarks share: a machine with n serial ports, silent or of every kind, and
// one search run through the dialog's buttons, its end seen without polling.
#pragma once

#include "search/ZorvSearchDialog.h"

#include <zorv10_sim.h>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace SearchBench {

// What is on the serial ports of a world.
enum class Ports {
    // By position modulo 8: one free with nothing on it (every speed and model tried), three
    // with a device answering at a speed that changes along the ports, two busy and two gone
    // (one probe each). The default world's USB rows: one device found on "auto", one path with
    // a device, one without.
    Mixed,
    // Every serial port free and every USB row without a device: each chain tries every speed
    // with every model, the longest chains a search can have.
    Silent,
};

inline const char *portsName(Ports kind)
{
    return kind == Ports::Silent ? "silent" : "mixed";
}

inline QByteArray world(int ports, Ports kind)
{
    QJsonArray coms;
    QJsonArray serialPorts;
    QJsonArray devices;
    const int speeds[] = {115200, 57600, 4800, 38400, 19200, 9600};
    for (int i = 0; i < ports; ++i) {
        const QString name = QStringLiteral("/dev/ttyS%1").arg(i);
        coms.append(QJsonObject{{"key", name}, {"description", QStringLiteral("ttyS%1").arg(i)}});
        const int position = kind == Ports::Silent ? 0 : i % 8;
        if (position < 6)
            serialPorts.append(QJsonObject{{"name", name}, {"state", position < 4 ? "free" : "busy"}});
        if (position >= 1 && position <= 3)
            devices.append(QJsonObject{{"model", 60 + position},
                                       {"name", "ЗОРВ-Ф"},
                                       {"serial", QString::number(i)},
                                       {"version", "1"},
                                       {"channel", QJsonObject{{"port", 0}, {"comFile", name}, {"baudRate", speeds[(i / 8) % 6]}}}});
    }
    if (kind == Ports::Mixed) {
        devices.append(QJsonObject{{"model", 62}, {"name", "ЗОРВ-Ф"}, {"serial", "u1"}, {"version", "1"},
                                   {"channel", QJsonObject{{"port", 1}, {"usbDevicePath", "auto"}}}});
        devices.append(QJsonObject{{"model", 61}, {"name", "ЗОРВ-Ф"}, {"serial", "u2"}, {"version", "1"},
                                   {"channel", QJsonObject{{"port", 1}, {"usbDevicePath", "/dev/bus/usb/001/004"}}}});
    }
    const QJsonObject w{{"lists", QJsonObject{{"ExistedComFiles", coms}}}, {"serialPorts", serialPorts}, {"devices", devices}};
    return QJsonDocument(w).toJson(QJsonDocument::Compact);
}

// Every probe waits probeMs on its wire, as a device that does not answer makes it.
inline void resetWorld(int ports, Ports kind, int probeMs)
{
    zorvsim_reset();
    zorvsim_load_world(world(ports, kind).constData());
    zorvsim_set_delay("libzorv_open", probeMs);
}

template <typename T> T *child(QWidget &dialog, const char *name)
{
    return dialog.findChild<T *>(QString::fromLatin1(name));
}

// The TCP/IP row's network scan is a fixed second of listening, not a probe chain.
inline void uncheckTcp(ZorvSearchDialog &dialog)
{
    QAbstractItemModel *model = child<QTableView>(dialog, "twPorts")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == QLatin1String("TCP/IP"))
            model->setData(model->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
    }
}

// Quits a loop when a button becomes enabled again.
class EnabledWatch : public QObject
{
public:
    EnabledWatch(QPushButton *button, QEventLoop *loop) : m_button(button), m_loop(loop) { button->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button && event->type() == QEvent::EnabledChange && m_button->isEnabled())
            m_loop->quit();
        return false;
    }

private:
    QPushButton *m_button;
    QEventLoop *m_loop;
};

// One search from the click on "Поиск" until the button is enabled again, in milliseconds.
inline double runSearch(ZorvSearchDialog &dialog)
{
    QPushButton *search = child<QPushButton>(dialog, "pbtnSearch");
    QEventLoop loop;
    EnabledWatch watch(search, &loop);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    search->click();
    if (!search->isEnabled())
        loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace SearchBench
