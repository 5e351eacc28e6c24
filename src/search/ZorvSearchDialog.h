// The device search window: the channels to search, their progress and the devices found.
#pragma once

#include "NetworkScan.h"
#include "SearchChannels.h"
#include "SearchThreads.h"


#include <QDialog>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>
#include <atomic>
#include <memory>

namespace Ui {
class ZorvSearchDialog;
}

class SearchPortModel;

class ZorvSearchDialog : public QDialog
{
    Q_OBJECT

public:
    // Offers the channels read beforehand (SearchChannels::read, off the GUI thread); the
    // routines probe them through the remote server when one is named.
    ZorvSearchDialog(const SearchChannels &channels, const QString &remoteServerAddr, QWidget *parent = nullptr);
    ~ZorvSearchDialog() override;

    // The settings of the result row picked last.
    QMap<QString, QString> selectedSettings() const;

    // Where the TCP/IP row sends its discovery requests: the machine's interfaces unless a
    // test gives loopback targets.
    void setScanTargets(ScanTargetsSource scanTargets);
    // How many routines of a round run at once at most: kSearchMaxThreads, unless a test wants
    // them to wait for a thread.
    void setThreadLimit(int limit);

    // Leaving stops the routines still running; each ends with its probe in flight, which the
    // host's handle waits for before it opens a port (blockUntilSearchThreadsDone).
    void reject() override;

signals:
    // Stop was asked for: the routines running see it through the round's cancel flag.
    void stopSearch();

private slots:
    void checkSearchDone();
    void on_pbtnSearch_clicked();
    void on_pbtnStopSearch_clicked();
    void on_pbtnCancel_clicked();
    void on_pbtnOk_clicked();
    void on_twResult_cellClicked(int row, int column);
    void on_twResult_cellDoubleClicked(int row, int column);
    void onSearchRoutineStarted(int index);
    void onSearchRoutineUpdated(int index, QString comment);
    void onSearchRoutineFinished(int index);
    void onSearchRoutineFound(int index, QString info);
    void onSearchRoutineIteration(int index, QMap<QString, QString> settings);
    void onSearchRoutineFailed(int index, QString reason);
    void onItemCheckStateChanged(int type, int state);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildModel(const SearchChannels &channels);
    void setIdle(bool idle);
    void startRound();
    void startRoutines();
    void stopRoutines();
    void endSearch();
    // Runs a handler; a failure becomes the search's log line (and the row's status), and the
    // window stays usable.
    template <typename Handler> void guarded(int row, Handler handler) noexcept;
    void onHandlerFailure(int row, const QString &text);
    void addResult(int index, const QString &info);
    void showResults();
    QString resultPortText(int index, const QMap<QString, QString> &settings) const;
    QMap<QString, QString> resultSettings(int row) const;

    std::unique_ptr<Ui::ZorvSearchDialog> ui;
    QMap<QString, QString> m_selectedSettings;
    int m_searchRound = 0;
    QSet<QString> m_foundKeys;
    bool m_closing = false;
    const QString m_remoteServerAddr;
    // The round's cancel flag, shared with each of its routines; a new one per round.
    std::shared_ptr<std::atomic_bool> m_cancel;
    // Rows whose routine of the running round has not yet sent finished.
    QSet<int> m_runningRows;
    bool m_searching = false;
    bool m_stopping = false;
    bool m_rejectWhenStopped = false;
    // Devices found and not yet in twResult: rows are added at most every 100 ms, each batch one
    // repaint of the table.
    struct Result {
        QString port;
        QMap<QString, QString> settings;
        QString info;
    };
    QVector<Result> m_pendingResults;
    QTimer m_resultsTimer;
    SearchPortModel *m_model = nullptr;
    ScanTargetsSource m_scanTargets = interfaceScanTargets;
    int m_threadLimit = kSearchMaxThreads;
};
