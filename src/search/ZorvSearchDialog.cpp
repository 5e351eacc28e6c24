#include "ZorvSearchDialog.h"
#include "SearchChannels.h"

#include "ui_ZorvSearchDialog.h"

#include "PortKeys.h"
#include "SearchLog.h"
#include "SearchModelItem.h"
#include "SearchPortModel.h"
#include "SearchRoutine.h"
#include "SearchThreads.h"
#include "driver/DriverException.h"
#include "driver/SettingsKeys.h"
#include "platform/WindowPlacement.h"
#include "platform/Announcements.h"
#include "platform/KeyboardUse.h"

#include <QCloseEvent>
#include <QMetaType>
#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace {

// Rounds 0 to 11 are run; rows are probed in rounds 0 to 2 only.
constexpr int LastRound = 11;
constexpr int ResultSettingsRole = Qt::UserRole + 1;
constexpr int FirstColumnWidth = 200;
constexpr int ResultsShownMs = 100;

// The column fits its texts, and is never narrower than the form's 200 pixels.
void fitFirstColumn(QTableView *view)
{
    view->resizeColumnToContents(0);
    view->setColumnWidth(0, std::max(view->columnWidth(0), FirstColumnWidth));
}

QTableWidgetItem *resultItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

ZorvSearchDialog::ZorvSearchDialog(const SearchChannels &channels, const QString &remoteServerAddr, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ZorvSearchDialog)
    , m_remoteServerAddr(remoteServerAddr)
{
    registerSettingsMapType();
    ui->setupUi(this);
    buildModel(channels);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    ui->twPorts->setModel(m_model);
    fitFirstColumn(ui->twPorts);
    ui->twResult->setColumnWidth(0, FirstColumnWidth);
    ui->twPorts->verticalHeader()->hide();
    ui->twResult->verticalHeader()->hide();
    announcements::announceChanges(ui->twPorts);
    connect(m_model, &SearchPortModel::itemCheckStateChanged, this, &ZorvSearchDialog::onItemCheckStateChanged);
    m_resultsTimer.setSingleShot(true);
    m_resultsTimer.setInterval(ResultsShownMs);
    connect(&m_resultsTimer, &QTimer::timeout, this, [this] { guarded(-1, [this] { showResults(); }); });
    // Enter searches until a result is current, then takes it; the arrows make a result current
    // (only the user's: the rows a new search removes move the current row too).
    keyboard::makeDefaultWhileEnabled(ui->pbtnOk, ui->pbtnSearch);
    connect(ui->twResult, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0 && ui->twResult->hasFocus())
            on_twResult_cellClicked(row, column);
    });
    setIdle(true);
    adjustSize();
    platform::keepWithinScreen(this);
}

// Routines still running stop at their next probe; Qt drops what they still send here.
ZorvSearchDialog::~ZorvSearchDialog()
{
    if (m_cancel)
        *m_cancel = true;
}

template <typename Handler> void ZorvSearchDialog::guarded(int row, Handler handler) noexcept
{
    try {
        try {
            handler();
        } catch (const std::exception &e) {
            onHandlerFailure(row, SearchRoutine::failureText(e));
        } catch (...) {
            onHandlerFailure(row, QString::fromUtf8(UnknownException().what()));
        }
    } catch (...) {
        // Showing the failure failed too: nothing more can be done inside a Qt slot.
    }
}

void ZorvSearchDialog::onHandlerFailure(int row, const QString &text)
{
    logFailure(text);
    if (row >= 0)
        m_model->setRowFailed(row, text);
    if (m_searching && m_runningRows.isEmpty())
        endSearch();
}

void ZorvSearchDialog::buildModel(const SearchChannels &channels)
{
    const QMap<QString, QString> &bauds = channels.baudRates;
    QList<SearchModelItem *> rows;
    try {
        if (channels.ports.contains(PortKey::Usb)) {
            for (const QString &key : usbKeyOrder(channels.usbDevices.keys()))
                rows << new UsbSearchModelItem(key, channels.usbDevices.value(key), bauds);
        }
        if (channels.ports.contains(PortKey::Serial)) {
            for (auto it = channels.comFiles.cbegin(); it != channels.comFiles.cend(); ++it)
                rows << new ComSearchModelItem(it.key(), it.value(), bauds);
        }
    } catch (...) {
        qDeleteAll(rows);
        throw;
    }
    if (channels.ports.contains(PortKey::Tcp) && m_remoteServerAddr.isEmpty())
        rows << new TcpSearchModelItem;
    else
        ui->lbWarning->hide();
    m_model = new SearchPortModel(rows, this);
}

QMap<QString, QString> ZorvSearchDialog::selectedSettings() const
{
    return m_selectedSettings;
}

void ZorvSearchDialog::setScanTargets(ScanTargetsSource scanTargets)
{
    m_scanTargets = std::move(scanTargets);
}

void ZorvSearchDialog::setThreadLimit(int limit)
{
    m_threadLimit = std::clamp(limit, 1, kSearchMaxThreads);
}

void ZorvSearchDialog::setIdle(bool idle)
{
    // "Отмена" also stops a search that runs.
    ui->pbtnCancel->setEnabled(true);
    ui->pbtnOk->setEnabled(false);
    // The focus goes between "Поиск" and the Stop button: left to Qt, it would pass on to
    // "Отмена", and a second press would leave the dialog.
    QPushButton *const from = idle ? ui->pbtnStopSearch : ui->pbtnSearch;
    QPushButton *const to = idle ? ui->pbtnSearch : ui->pbtnStopSearch;
    to->setEnabled(true);
    if (focusWidget() == from)
        to->setFocus();
    from->setEnabled(false);
    ui->twPorts->setEnabled(idle);
    ui->twResult->setEnabled(idle);
}

void ZorvSearchDialog::on_pbtnSearch_clicked()
{
    if (m_searching)
        return;
    guarded(-1, [this] {
        m_model->resetAll();
        m_pendingResults.clear();
        for (int row = ui->twResult->rowCount() - 1; row >= 0; --row)
            ui->twResult->removeRow(row);
        m_foundKeys.clear();
        m_searchRound = 0;
        m_closing = false;
        m_stopping = false;
        m_rejectWhenStopped = false;
        m_searching = true;
        setIdle(false);
        startRound();
    });
}

// Runs the next round that has rows to search; after the last one the search ends.
void ZorvSearchDialog::startRound()
{
    for (; m_searchRound <= LastRound; ++m_searchRound) {
        startRoutines();
        if (!m_runningRows.isEmpty())
            return;
    }
    endSearch();
}

// Every checked row of the round at once, the longest chains first: a thread for each routine,
// as its probes wait on their wires.
void ZorvSearchDialog::startRoutines()
{
    m_cancel = std::make_shared<std::atomic_bool>(false);
    const QList<int> rows = m_model->roundRows(m_searchRound);
    if (rows.isEmpty())
        return;
    QThreadPool &pool = searchThreadPool();
    pool.setMaxThreadCount(std::clamp(int(rows.size()), 1, m_threadLimit));
    for (const int i : rows) {
        auto *routine = new SearchRoutine(i, m_model->item(i)->searchSettings(), m_remoteServerAddr, m_cancel,
                                          m_scanTargets);
        connect(routine, &SearchRoutine::iteration, this, &ZorvSearchDialog::onSearchRoutineIteration);
        connect(routine, &SearchRoutine::started, this, &ZorvSearchDialog::onSearchRoutineStarted);
        connect(routine, &SearchRoutine::updated, this, &ZorvSearchDialog::onSearchRoutineUpdated);
        connect(routine, &SearchRoutine::failed, this, &ZorvSearchDialog::onSearchRoutineFailed);
        connect(routine, &SearchRoutine::finished, this, &ZorvSearchDialog::onSearchRoutineFinished);
        // The routine waits until the result row exists before it closes the device. A dialog
        // destroyed meanwhile drops the call, which lets the routine go on.
        connect(routine, &SearchRoutine::found, this, &ZorvSearchDialog::onSearchRoutineFound,
                Qt::BlockingQueuedConnection);
        m_runningRows.insert(i);
        startSearchRoutine(pool, routine);
    }
}

// Called as each routine of the round ends: the last one ends the round.
void ZorvSearchDialog::checkSearchDone()
{
    if (!m_searching || !m_runningRows.isEmpty())
        return;
    if (m_closing || m_stopping) {
        endSearch();
        return;
    }
    ++m_searchRound;
    startRound();
}

void ZorvSearchDialog::endSearch()
{
    m_searching = false;
    m_model->flushChanges();
    showResults();
    setIdle(true);
    if (m_rejectWhenStopped) {
        m_rejectWhenStopped = false;
        reject();
    }
}

void ZorvSearchDialog::stopRoutines()
{
    m_stopping = true;
    if (m_cancel)
        *m_cancel = true;
    emit stopSearch();
}

void ZorvSearchDialog::on_pbtnStopSearch_clicked()
{
    guarded(-1, [this] { stopRoutines(); });
}

// During a search: stop it, and leave once the probes in flight have returned.
void ZorvSearchDialog::on_pbtnCancel_clicked()
{
    guarded(-1, [this] {
        m_closing = true;
        m_selectedSettings.clear();
        if (!m_searching) {
            reject();
            return;
        }
        m_rejectWhenStopped = true;
        stopRoutines();
    });
}

void ZorvSearchDialog::on_pbtnOk_clicked()
{
    guarded(-1, [this] { accept(); });
}

QMap<QString, QString> ZorvSearchDialog::resultSettings(int row) const
{
    const QTableWidgetItem *item = ui->twResult->item(row, 0);
    return item ? item->data(ResultSettingsRole).value<QMap<QString, QString>>() : QMap<QString, QString>();
}

void ZorvSearchDialog::on_twResult_cellClicked(int row, int)
{
    guarded(-1, [&] {
        ui->pbtnOk->setEnabled(true);
        m_selectedSettings = resultSettings(row);
    });
}

void ZorvSearchDialog::on_twResult_cellDoubleClicked(int row, int)
{
    guarded(-1, [&] {
        m_selectedSettings = resultSettings(row);
        accept();
    });
}

void ZorvSearchDialog::onSearchRoutineStarted(int index)
{
    guarded(index, [&] { m_model->rowStarted(index); });
}

void ZorvSearchDialog::onSearchRoutineUpdated(int index, QString comment)
{
    guarded(index, [&] { m_model->setRowComment(index, comment); });
}

void ZorvSearchDialog::onSearchRoutineFinished(int index)
{
    // Counted first: a failure in what follows must not leave the round waiting.
    m_runningRows.remove(index);
    guarded(index, [&] { m_model->setRowFinished(index); });
    guarded(-1, [this] { checkSearchDone(); });
}

void ZorvSearchDialog::onSearchRoutineIteration(int index, QMap<QString, QString> settings)
{
    guarded(index, [&] { m_model->setRowSettings(index, settings); });
}

void ZorvSearchDialog::onSearchRoutineFailed(int index, QString reason)
{
    guarded(index, [&] { m_model->setRowFailed(index, reason); });
}

void ZorvSearchDialog::onSearchRoutineFound(int index, QString info)
{
    guarded(index, [&] { addResult(index, info); });
}

void ZorvSearchDialog::addResult(int index, const QString &info)
{
    const SearchModelItem *item = m_model->item(index);
    if (!item)
        return;
    const QMap<QString, QString> settings = item->settings;
    if (settings.value(Key::Port) == PortKey::Tcp) {
        // A device answers the broadcast of its network and the limited broadcast alike.
        const QString key = QStringLiteral("%1:%2").arg(settings.value(Key::IPAddress), settings.value(Key::IPPort));
        if (m_foundKeys.contains(key))
            return;
        m_foundKeys.insert(key);
    }
    m_model->setRowFound(index);
    m_pendingResults.push_back({resultPortText(index, settings), settings, info});
    if (!m_resultsTimer.isActive())
        m_resultsTimer.start();
}

void ZorvSearchDialog::showResults()
{
    m_resultsTimer.stop();
    if (m_pendingResults.isEmpty())
        return;
    const QVector<Result> results = std::exchange(m_pendingResults, {});
    for (const Result &result : results) {
        const int row = ui->twResult->rowCount();
        ui->twResult->insertRow(row);
        QTableWidgetItem *portItem = resultItem(result.port);
        portItem->setData(ResultSettingsRole, QVariant::fromValue(result.settings));
        ui->twResult->setItem(row, 0, portItem);
        ui->twResult->setItem(row, 1, resultItem(result.info));
    }
    // Measuring every row is the dearest part of a batch; the table waits disabled meanwhile.
    if (!m_searching)
        fitFirstColumn(ui->twResult);
}

QString ZorvSearchDialog::resultPortText(int index, const QMap<QString, QString> &settings) const
{
    const QString port = settings.value(Key::Port);
    const QString name = m_model->item(index)->name();
    if (port == PortKey::Usb)
        return name;
    if (port == PortKey::Serial)
        return tr("%1, %2 бод").arg(name, settings.value(Key::BaudRate));
    if (port == PortKey::Tcp)
        return tr("TCP/IP (%1:%2)").arg(settings.value(Key::IPAddress), settings.value(Key::IPPort));
    return QStringLiteral("???");
}

void ZorvSearchDialog::onItemCheckStateChanged(int type, int state)
{
    guarded(-1, [&] {
        if (type == SearchModelItem::Tcp)
            ui->lbWarning->setVisible(state == Qt::Checked);
    });
}

void ZorvSearchDialog::closeEvent(QCloseEvent *event)
{
    guarded(-1, [&] {
        m_closing = true;
        stopRoutines();
        if (m_searching) {
            event->ignore();
            return;
        }
        event->accept();
        reject();
    });
}

void ZorvSearchDialog::reject()
{
    guarded(-1, [this] {
        m_closing = true;
        stopRoutines();
        QDialog::reject();
    });
}
