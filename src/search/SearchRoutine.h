// The search of one channel for a cash register, run on a thread of the search's own pool.
#pragma once

#include "NetworkScan.h"

#include <zorv10/libzorv10.h>

#include <QMap>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <memory>

// Not deleted by the pool that runs it: startSearchRoutine has it deleted on its own thread.
class SearchRoutine : public QObject, public QRunnable
{
    Q_OBJECT

public:
    using CancelFlag = std::shared_ptr<const std::atomic_bool>;

    // settings starts as the row's searchSettings(); canceled is the round's flag, shared with
    // the dialog, looked at before each probe; scanTargets tells the TCP/IP search where to send
    // its discovery requests.
    SearchRoutine(int index, const QMap<QString, QString> &settings, const QString &remoteServerAddr,
                  CancelFlag canceled = std::make_shared<std::atomic_bool>(false),
                  ScanTargetsSource scanTargets = interfaceScanTargets);

    void run() override;

    // The device text of an open connection; empty, with the connection closed, when the
    // device does not answer the state query (its description then goes to *failure: closing
    // clears it in the handle).
    static QString deviceInfo(libzorv_handle handle, QString *failure = nullptr);
    // A failure as the search tells it: the driver core's "[code] description", anything else
    // in Russian with its technical text.
    static QString failureText(const std::exception &e);

signals:
    void started(int index);
    void updated(int index, QString comment);
    void finished(int index);
    void found(int index, QString info);
    // Before a probe whose speed (or address and port) differs from the last one told, and before
    // found, with the settings of that probe.
    void iteration(int index, QMap<QString, QString> settings);
    // The channel was given up (a port that does not exist or cannot be had, a failure of the
    // routine itself); reason is the driver core's description or the failure's text.
    void failed(int index, QString reason);

private:
    enum class LineProbe { NotFound, PortFailed, Opened, Found };

    void search(libzorv_handle handle);
    void searchLine(libzorv_handle handle, const QStringList &speeds, const QStringList &models);
    LineProbe probeLine(libzorv_handle handle, const QString &speed, const QString &model);
    void searchTcp(libzorv_handle handle, const QStringList &models);
    void probeReply(libzorv_handle handle, const NetworkReply &reply, const QStringList &models);
    void applyProbe(libzorv_handle handle, const QStringList &channelKeys);
    void tellProbe(const QStringList &shownKeys);
    void tellFound(const QString &info);
    bool isCanceled() const;

    bool isUsb() const;
    QString channel() const;
    QString speedLine(const QString &speed) const;
    QString portFailedLine(const QString &error) const;
    QString notFoundLine(const QString &speed, const QString &error) const;
    QString foundLine(const QString &speed, const QString &info) const;

    const int m_index;
    QMap<QString, QString> m_settings;
    // The settings of the last iteration emitted.
    QMap<QString, QString> m_told;
    const CancelFlag m_canceled;
    const QString m_remoteServerAddr;
    const ScanTargetsSource m_scanTargets;
};
