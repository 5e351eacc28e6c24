#include "ParamsModel.h"

#include "driver/DriverCalls.h"
#include "driver/HandleExecutor.h"
#include "driver/JsonText.h"
#include "driver/ParamNumbers.h"
#include "driver/SettingsKeys.h"
#include "params/MappingReader.h"
#include "params/ParamsMessages.h"
#include "params/ShownText.h"

#include <json/json.h>

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>

ParamsModel::ParamsModel(HandleExecutor &executor, QWidget *parent)
    : QAbstractItemModel(parent)
    , m_root(emptyTree())
    , m_executor(executor)
    , m_parentWidget(parent)
    , m_progressTimer(new QTimer(this))
{
    // While a batch runs, how far it got, at the pace a progress window shows it.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &ParamsModel::onBatchProgress);
}

ParamsModel::ParamsModel(const QString &mapping, HandleExecutor &executor, QWidget *parent)
    : ParamsModel(executor, parent)
{
    m_root = buildTree(mapping.toStdString());
}

ParamsModel::~ParamsModel()
{
    // A batch still under way reads nothing more for a model that is gone.
    dropPendingReads();
}

void ParamsModel::setTree(std::unique_ptr<ParamsModelItem> root)
{
    beginResetModel();
    dropPendingReads();
    // The items of a batch under way go with the old tree: its reads are dropped.
    m_inFlight.clear();
    m_root = std::move(root);
    endResetModel();
}

ParamsModelItem *ParamsModel::itemFor(const QModelIndex &index) const
{
    if (!index.isValid() || !index.internalPointer())
        return m_root.get();
    return static_cast<ParamsModelItem *>(index.internalPointer());
}

QModelIndex ParamsModel::index(int row, int column, const QModelIndex &parent) const
{
    // What hasIndex checks, without its two virtual calls: the view asks this for every row.
    if (column < 0 || column >= 2 || parent.column() > 0)
        return QModelIndex();
    ParamsModelItem *child = itemFor(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ParamsModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    ParamsModelItem *parentItem = itemFor(index)->parent();
    if (!parentItem || parentItem == m_root.get())
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int ParamsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return itemFor(parent)->childCount();
}

bool ParamsModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

int ParamsModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant ParamsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    ParamsModelItem *item = itemFor(index);
    if (index.column() == 0)
        return nameData(item, role);
    if (role == Qt::ToolTipRole)
        return valueToolTip(item);
    return valueData(item, role);
}

// What is laid out of a name is bounded: the view measures and elides every text it shows.
// Names are never edited, so the edit role keeps the whole one.
QVariant ParamsModel::nameData(const ParamsModelItem *item, int role) const
{
    if (role == Qt::EditRole)
        return item->name();
    if (role == Qt::DisplayRole)
        return shownText(item->name());
    if (role == Qt::ToolTipRole)
        return item->isParameter() ? tr("Параметр #%1 (%2)").arg(QString::number(item->number()), shownText(item->name()))
                                   : shownText(item->name());
    return QVariant();
}

// The name's tooltip and what the editor accepts.
QVariant ParamsModel::valueToolTip(const ParamsModelItem *item) const
{
    if (!item->isParameter())
        return QVariant();
    const QVariant tip = nameData(item, Qt::ToolTipRole);
    QString accepts;
    switch (static_cast<ParamType>(item->type())) {
    case ParamType::Int: {
        // The editor's own range where the mapping gives no limit.
        const QVariant min = item->data(MinRole);
        const QVariant max = item->data(MaxRole);
        accepts = tr("от %1 до %2").arg(min.isValid() ? min.toLongLong() : 0).arg(max.isValid() ? max.toLongLong() : 65535);
        break;
    }
    case ParamType::String:
    case ParamType::Cliche:
        if (item->data(MaxRole).isValid())
            accepts = tr("не длиннее %1 символов").arg(item->data(MaxRole).toLongLong());
        break;
    case ParamType::List:
        accepts = tr("вариантов выбора: %1").arg(parseListChoices(item->data(ListValuesRole).toString()).size());
        break;
    case ParamType::Bool:
    case ParamType::Color:
        break;
    }
    return accepts.isEmpty() ? tip : QVariant(tip.toString() + QLatin1Char('\n') + accepts);
}

namespace {

QVariant shownValue(const QVariant &value)
{
    return value.userType() == QMetaType::QString ? QVariant(shownText(value.toString())) : value;
}

} // namespace

QVariant ParamsModel::valueData(ParamsModelItem *item, int role) const
{
    if (item->needsRead()) {
        requestRead(item);
        return QVariant();
    }
    if (!item->loaded())
        return QVariant();
    const auto type = static_cast<ParamType>(item->type());
    switch (role) {
    case Qt::DisplayRole:
        if (type == ParamType::Color) {
            const QRgb rgb = item->data(ValueRole).toUInt();
            return QStringLiteral("R:%1 G:%2 B:%3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
        }
        // A check box has no value text; toggled, it says so, in bold as any changed value.
        if (type == ParamType::Bool)
            return item->unsavedChange() ? QVariant(tr("изменено")) : QVariant();
        // A text as the cell lays it out; editors take the whole one (the edit role).
        return shownValue(item->data(ValueRole));
    case Qt::EditRole:
        return type == ParamType::Bool ? QVariant() : item->data(ValueRole);
    case Qt::CheckStateRole:
        return type == ParamType::Bool ? item->data(ValueRole) : QVariant();
    case ColorValueRole:
        if (type != ParamType::Color)
            return QVariant();
        // Kept as stored: the alpha of the device's 0x00RRGGBB stays 0.
        return QColor::fromRgba(static_cast<QRgb>(item->data(ValueRole).toInt()));
    case Qt::FontRole: {
        if (!item->unsavedChange())
            return QVariant();
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return role > ValueRole ? item->data(role) : QVariant();
    }
}

Qt::ItemFlags ParamsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ParamsModelItem *item = itemFor(index);
    const Qt::ItemFlags defaults = QAbstractItemModel::flags(index);
    if (item->readFailed())
        return defaults & ~Qt::ItemIsEnabled;
    if (index.column() == 1 && item->isParameter()) {
        if (item->type() == static_cast<int>(ParamType::Bool))
            return defaults | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
        return defaults | Qt::ItemIsEditable;
    }
    return defaults;
}

bool ParamsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A warning is asked only for a change that can be stored.
    if (!index.isValid())
        return false;
    ParamsModelItem *item = itemFor(index);
    // A list's key, so that a description shared by two keys keeps the one picked.
    const bool listKey = role == ListKeyRole && item->type() == static_cast<int>(ParamType::List);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole && !listKey)
        return false;
    // A value stored before the first read would be overwritten by it; sections have no value.
    // While other driver work holds the handle, the read would have to wait inside an edit.
    if (item->needsRead() && !isBusy())
        readNow({item});
    if (!item->loaded())
        return false;
    // A check box's state is kept as the number read from the device (2 or 0), whatever type
    // the view sends it as, so that toggling back compares equal.
    const QVariant stored = role == Qt::CheckStateRole ? QVariant(value.toInt()) : value;
    if (!confirmChange(item, stored, role))
        return false;
    item->setData(role, stored);
    emit dataChanged(index, index);
    return true;
}

bool ParamsModel::confirmChange(const ParamsModelItem *item, const QVariant &value, int role) const
{
    if (item->onChangeWarning().isEmpty() || item->isInitialValue(value, role == ListKeyRole ? ListKeyRole : ValueRole))
        return true;
    return showMessage(m_parentWidget, QMessageBox::Warning, tr("Предупреждение"), item->onChangeWarning(),
                       QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

QVariant ParamsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return m_root->name();
    if (section == 1)
        return m_root->data(ValueRole);
    return QVariant();
}

void ParamsModel::beginDriverWork()
{
    if (m_busy++ == 0)
        emit busyChanged(true);
}

void ParamsModel::endDriverWork()
{
    if (--m_busy > 0)
        return;
    m_busy = 0;
    emit busyChanged(false);
    if (!m_pending.empty())
        scheduleReads();
}

// What a batch on the executor shares with the GUI thread: a stop asked for, and how far it got.
struct ParamsModel::ReadBatch {
    std::atomic<bool> stopped{false};
    std::atomic<int> done{0};
    int total = 0;
};

void ParamsModel::dropPendingReads()
{
    for (ParamsModelItem *item : m_pending)
        item->setQueued(false);
    m_pending.clear();
    if (m_batch)
        m_batch->stopped = true;
}

void ParamsModel::holdReads()
{
    m_readsHeld = true;
    dropPendingReads();
}

void ParamsModel::resumeReads()
{
    m_readsHeld = false;
}

void ParamsModel::markSaved(ParamsModelItem *item)
{
    item->markSaved();
    const QModelIndex index = valueIndexOf(item);
    emit dataChanged(index, index);
}

QModelIndex ParamsModel::valueIndexOf(ParamsModelItem *item) const
{
    return createIndex(item->row(), 1, item);
}

void ParamsModel::requestRead(ParamsModelItem *item) const
{
    if (m_readsHeld || item->queued())
        return;
    item->setQueued(true);
    m_pending.push_back(item);
    if (!isBusy())
        scheduleReads();
}

// From the event loop: a read is asked for while the view paints, which must not wait; and the
// rows painted in one go go out together.
void ParamsModel::scheduleReads() const
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(const_cast<ParamsModel *>(this), &ParamsModel::readPending, Qt::QueuedConnection);
}

std::vector<ParamsModel::ReadRequest> ParamsModel::requestsFor(const std::vector<ParamsModelItem *> &items)
{
    std::vector<ReadRequest> requests;
    requests.reserve(items.size());
    for (const ParamsModelItem *item : items)
        requests.push_back({item->number(), item->type()});
    return requests;
}

// On the executor: touches no item, so that a model gone meanwhile leaves nothing behind.
std::vector<DeviceRead> ParamsModel::readAll(libzorv_handle handle, const std::vector<ReadRequest> &requests,
                                             ReadBatch *batch)
{
    std::vector<DeviceRead> reads;
    reads.reserve(requests.size());
    for (const ReadRequest &request : requests) {
        if (batch && batch->stopped)
            break;
        reads.push_back(ParamsModelItem::fetch(handle, request.number, request.type));
        if (batch)
            ++batch->done;
    }
    return reads;
}

// Every read asked for since the last batch, in one trip to the executor.
void ParamsModel::readPending()
{
    m_readScheduled = false;
    if (isBusy() || m_pending.empty())
        return;
    m_inFlight.clear();
    m_inFlight.swap(m_pending);
    for (ParamsModelItem *item : m_inFlight)
        item->setQueued(false);
    // An export or import walk may have read some in the meantime.
    m_inFlight.erase(std::remove_if(m_inFlight.begin(), m_inFlight.end(),
                                    [](const ParamsModelItem *item) { return !item->needsRead(); }),
                     m_inFlight.end());
    if (m_inFlight.empty())
        return;
    // The view asks for the rows it paints in no fixed order; they are read from the top, as
    // the user looks (and a stop leaves the rows lowest down for later).
    std::stable_sort(m_inFlight.begin(), m_inFlight.end(), [](const ParamsModelItem *a, const ParamsModelItem *b) {
        return qMakePair(a->parent()->row(), a->row()) < qMakePair(b->parent()->row(), b->row());
    });
    m_batch = std::make_shared<ReadBatch>();
    m_batch->total = static_cast<int>(m_inFlight.size());
    // Not a DriverWork: the batch ends in onBatchRead, which does not run when the model is gone.
    beginDriverWork();
    emit readProgress(0, m_batch->total);
    m_progressTimer->start();
    const std::shared_ptr<ReadBatch> batch = m_batch;
    m_executor.post(
        this, [requests = requestsFor(m_inFlight), batch](libzorv_handle handle) { return readAll(handle, requests, batch.get()); },
        [this](const Outcome<std::vector<DeviceRead>> &outcome) {
            onBatchRead(outcome.value, failureText(outcome.failure));
        });
}

void ParamsModel::onBatchProgress()
{
    if (m_batch)
        emit readProgress(m_batch->done, m_batch->total + static_cast<int>(m_pending.size()));
}

void ParamsModel::onBatchRead(const std::vector<DeviceRead> &reads, const QString &failure)
{
    m_progressTimer->stop();
    const int total = m_batch->total;
    m_batch.reset();
    const std::vector<ParamsModelItem *> items = std::move(m_inFlight);
    m_inFlight.clear();
    QStringList failures = applyReads(items, reads);
    if (!failure.isEmpty())
        failures << failure;
    emit readProgress(static_cast<int>(reads.size()), total);
    endDriverWork();
    if (!failures.isEmpty())
        emit readsFailed(failures);
}

// Stores each read in its item; the rows are told in runs of neighbours, one dataChanged a run.
// The failures of reads that could not be done, each "- name (number): why".
QStringList ParamsModel::applyReads(const std::vector<ParamsModelItem *> &items, const std::vector<DeviceRead> &reads)
{
    QStringList failures;
    const size_t count = std::min(items.size(), reads.size());
    size_t runStart = 0;
    for (size_t i = 0; i < count; ++i) {
        ParamsModelItem *item = items[i];
        item->applyRead(reads[i]);
        if (!item->readError().isEmpty())
            failures << tr("- %1 (%2): %3").arg(item->name(), QString::number(item->number()), item->readError());
        const bool runGoesOn = i + 1 < count && items[i + 1]->parent() == item->parent()
            && items[i + 1]->row() == item->row() + 1;
        if (runGoesOn)
            continue;
        ParamsModelItem *first = items[runStart];
        emit dataChanged(createIndex(first->row(), 0, first), valueIndexOf(item));
        runStart = i + 1;
    }
    return failures;
}

void ParamsModel::readNow(const QVector<ParamsModelItem *> &items)
{
    std::vector<ParamsModelItem *> unread;
    for (ParamsModelItem *item : items) {
        if (item->needsRead())
            unread.push_back(item);
    }
    if (unread.empty())
        return;
    QPointer<ParamsModel> self(this);
    beginDriverWork();
    std::vector<DeviceRead> reads;
    QString failure;
    try {
        reads = m_executor.run(
            [requests = requestsFor(unread)](libzorv_handle handle) { return readAll(handle, requests, nullptr); });
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // The dialog may have gone while the GUI thread waited.
    if (!self)
        return;
    QStringList failures = applyReads(unread, reads);
    if (!failure.isEmpty())
        failures << failure;
    endDriverWork();
    if (!failures.isEmpty())
        emit readsFailed(failures);
}
