#include "ZorvSearchDialog.h"

#include "ui_ZorvSearchDialog.h"

#include "ChoiceMap.h"
#include "PortKeys.h"
#include "SearchHandle.h"
#include "SearchModelItem.h"
#include "SearchPortModel.h"
#include "SearchRoutine.h"
#include "driver/SettingsKeys.h"

#include <QCloseEvent>
#include <QMetaType>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int MinPoolThreads = 5;
constexpr int PollMs = 200;
constexpr int LastRound = 10;
constexpr int ResultSettingsRole = Qt::UserRole + 1;
constexpr int FirstColumnWidth = 200;

const QString AutoUsb = QStringLiteral("auto");

void registerSettingsMapType()
{
    qRegisterMetaType<QMap<QString, QString>>("MPSettings");
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString, QString>");
}

// "auto" first, then the paths in decreasing order.
QStringList usbKeyOrder(QStringList keys)
{
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        if ((a == AutoUsb) != (b == AutoUsb))
            return a == AutoUsb;
        return a > b;
    });
    return keys;
}

QTableWidgetItem *resultItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

ZorvSearchDialog::ZorvSearchDialog(const QString &remoteServerAddr, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ZorvSearchDialog)
    , m_remoteServerAddr(remoteServerAddr)
{
    registerSettingsMapType();
    ui->setupUi(this);
    {
        ScopedHandle handle;
        useRemoteServer(handle.get(), m_remoteServerAddr);
        buildModel(handle.get());
    }
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    ui->twPorts->setModel(m_model);
    ui->twPorts->setColumnWidth(0, FirstColumnWidth);
    ui->twResult->setColumnWidth(0, FirstColumnWidth);
    ui->twPorts->verticalHeader()->hide();
    ui->twResult->verticalHeader()->hide();
    connect(m_model, &SearchPortModel::itemCheckStateChanged, this, &ZorvSearchDialog::onItemCheckStateChanged);
    setIdle(true);
    adjustSize();
}

ZorvSearchDialog::~ZorvSearchDialog() = default;

void ZorvSearchDialog::buildModel(libzorv_handle handle)
{
    const QMap<QString, QString> ports = readChoiceMap(handle, Key::Port);
    const QMap<QString, QString> bauds = readChoiceMap(handle, Key::BaudRate);
    QList<SearchModelItem *> rows;
    try {
        if (ports.contains(PortKey::Usb)) {
            const QMap<QString, QString> usbs = readChoiceMap(handle, Key::UsbDevicePath);
            for (const QString &key : usbKeyOrder(usbs.keys()))
                rows << new UsbSearchModelItem(key, usbs.value(key), bauds);
        }
        if (ports.contains(PortKey::Serial)) {
            const QMap<QString, QString> coms = readChoiceMap(handle, ListName::ExistedComFiles);
            for (auto it = coms.cbegin(); it != coms.cend(); ++it)
                rows << new ComSearchModelItem(it.key(), it.value(), bauds);
        }
    } catch (...) {
        qDeleteAll(rows);
        throw;
    }
    if (ports.contains(PortKey::Tcp) && m_remoteServerAddr.isEmpty())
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

void ZorvSearchDialog::setIdle(bool idle)
{
    ui->pbtnCancel->setEnabled(idle);
    ui->pbtnOk->setEnabled(false);
    ui->pbtnSearch->setEnabled(idle);
    // Left on the Stop button, the focus would pass on to "Отмена".
    if (idle && focusWidget() == ui->pbtnStopSearch)
        ui->pbtnSearch->setFocus();
    ui->pbtnStopSearch->setEnabled(!idle);
    ui->twPorts->setEnabled(idle);
    ui->twResult->setEnabled(idle);
}

void ZorvSearchDialog::on_pbtnSearch_clicked()
{
    m_model->resetAll();
    for (int row = ui->twResult->rowCount() - 1; row >= 0; --row)
        ui->twResult->removeRow(row);
    m_foundKeys.clear();
    m_searchRound = 0;
    m_closing = false;
    setIdle(false);
    startRound();
}

void ZorvSearchDialog::startRound()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool->maxThreadCount() < MinPoolThreads)
        pool->setMaxThreadCount(MinPoolThreads);
    const QList<SearchModelItem *> items = m_model->items();
    for (int i = 0; i < items.size(); ++i) {
        const SearchModelItem *item = items.at(i);
        if (!item->checked || item->stage() != m_searchRound)
            continue;
        auto *routine = new SearchRoutine(i, item->searchSettings(), m_remoteServerAddr, m_scanTargets);
        connect(routine, &SearchRoutine::iteration, this, &ZorvSearchDialog::onSearchRoutineIteration);
        connect(routine, &SearchRoutine::started, this, &ZorvSearchDialog::onSearchRoutineStarted);
        connect(routine, &SearchRoutine::updated, this, &ZorvSearchDialog::onSearchRoutineUpdated);
        connect(routine, &SearchRoutine::finished, this, &ZorvSearchDialog::onSearchRoutineFinished);
        // The routine waits until the result row exists before it closes the device.
        connect(routine, &SearchRoutine::found, this, &ZorvSearchDialog::onSearchRoutineFound,
                Qt::BlockingQueuedConnection);
        connect(this, &ZorvSearchDialog::stopSearch, routine, &SearchRoutine::onCanceled);
        pool->start(routine);
    }
    checkSearchDone();
}

void ZorvSearchDialog::checkSearchDone()
{
    if (QThreadPool::globalInstance()->activeThreadCount() != 0) {
        QTimer::singleShot(PollMs, this, &ZorvSearchDialog::checkSearchDone);
        return;
    }
    if (m_searchRound > LastRound || m_closing) {
        setIdle(true);
        return;
    }
    ++m_searchRound;
    startRound();
}

void ZorvSearchDialog::on_pbtnStopSearch_clicked()
{
    emit stopSearch();
}

void ZorvSearchDialog::on_pbtnCancel_clicked()
{
    m_closing = true;
    m_selectedSettings.clear();
    reject();
}

void ZorvSearchDialog::on_pbtnOk_clicked()
{
    accept();
}

QMap<QString, QString> ZorvSearchDialog::resultSettings(int row) const
{
    const QTableWidgetItem *item = ui->twResult->item(row, 0);
    return item ? item->data(ResultSettingsRole).value<QMap<QString, QString>>() : QMap<QString, QString>();
}

void ZorvSearchDialog::on_twResult_cellClicked(int row, int)
{
    ui->pbtnOk->setEnabled(true);
    m_selectedSettings = resultSettings(row);
}

void ZorvSearchDialog::on_twResult_cellDoubleClicked(int row, int)
{
    m_selectedSettings = resultSettings(row);
    accept();
}

void ZorvSearchDialog::onSearchRoutineStarted(int index)
{
    m_model->rowStarted(index);
}

void ZorvSearchDialog::onSearchRoutineUpdated(int index, QString comment)
{
    m_model->setRowComment(index, comment);
}

void ZorvSearchDialog::onSearchRoutineFinished(int index)
{
    m_model->setRowFinished(index);
}

void ZorvSearchDialog::onSearchRoutineIteration(int index, QMap<QString, QString> settings)
{
    m_model->setRowSettings(index, settings);
}

void ZorvSearchDialog::onSearchRoutineFound(int index, QString info)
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

    const int row = ui->twResult->rowCount();
    ui->twResult->insertRow(row);
    QTableWidgetItem *portItem = resultItem(resultPortText(index, settings));
    portItem->setData(ResultSettingsRole, QVariant::fromValue(settings));
    ui->twResult->setItem(row, 0, portItem);
    ui->twResult->setItem(row, 1, resultItem(info));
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
    if (type == SearchModelItem::Tcp)
        ui->lbWarning->setVisible(state == Qt::Checked);
}

void ZorvSearchDialog::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    emit stopSearch();
    if (QThreadPool::globalInstance()->activeThreadCount() != 0) {
        event->ignore();
        return;
    }
    event->accept();
    reject();
}

void ZorvSearchDialog::reject()
{
    m_closing = true;
    emit stopSearch();
    QDialog::reject();
}
