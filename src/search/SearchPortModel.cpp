#include "SearchPortModel.h"

#include "SearchModelItem.h"

#include <algorithm>

namespace {
constexpr int RepaintMs = 100;
} // namespace

SearchPortModel::SearchPortModel(const QList<SearchModelItem *> &items, QObject *parent)
    : QAbstractTableModel(parent)
    , m_items(items)
    , m_changed(items.size(), false)
{
    m_repaint.setSingleShot(true);
    m_repaint.setInterval(RepaintMs);
    connect(&m_repaint, &QTimer::timeout, this, &SearchPortModel::flushChanges);
}

SearchPortModel::~SearchPortModel()
{
    qDeleteAll(m_items);
}

QModelIndex SearchPortModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent) || row >= m_items.size())
        return QModelIndex();
    return createIndex(row, column, m_items.at(row));
}

int SearchPortModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int SearchPortModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

SearchModelItem *SearchPortModel::itemOf(const QModelIndex &index)
{
    Q_ASSERT(index.isValid());
    return static_cast<SearchModelItem *>(index.internalPointer());
}

QVariant SearchPortModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const SearchModelItem *item = itemOf(index);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == 0 ? item->name() : item->statusText();
    if (role == Qt::CheckStateRole && index.column() == 0)
        return static_cast<int>(item->checked ? Qt::Checked : Qt::Unchecked);
    return QVariant();
}

bool SearchPortModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (role != Qt::CheckStateRole)
        return QAbstractTableModel::setData(index, value, role);
    if (index.column() != 0)
        return false;
    SearchModelItem *item = itemOf(index);
    item->checked = value.toInt() == Qt::Checked;
    // Views repaint the check box only when told.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit itemCheckStateChanged(item->kind(), value.toInt());
    return true;
}

QVariant SearchPortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Порт");
    if (section == 1)
        return tr("Информация");
    return QVariant();
}

Qt::ItemFlags SearchPortModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
}

QList<SearchModelItem *> SearchPortModel::items() const
{
    return m_items;
}

SearchModelItem *SearchPortModel::item(int row) const
{
    const QModelIndex i = index(row, 0);
    return i.isValid() ? itemOf(i) : nullptr;
}

QList<int> SearchPortModel::roundRows(int round) const
{
    QList<int> rows;
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row)->checked && m_items.at(row)->stage() == round)
            rows << row;
    }
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
        return m_items.at(a)->expectedProbes() > m_items.at(b)->expectedProbes();
    });
    return rows;
}

void SearchPortModel::rowChanged(int row)
{
    m_changed[row] = true;
    if (!m_repaint.isActive())
        m_repaint.start();
}

void SearchPortModel::flushChanges()
{
    m_repaint.stop();
    for (int row = 0; row < m_changed.size(); ++row) {
        if (!m_changed.at(row))
            continue;
        m_changed[row] = false;
        emit dataChanged(index(row, 1), index(row, 1));
    }
}

void SearchPortModel::resetAll()
{
    for (SearchModelItem *item : m_items)
        item->reset();
    m_repaint.stop();
    m_changed.fill(false);
    // Rows of later rounds would go on showing the last search's results.
    if (!m_items.isEmpty())
        emit dataChanged(index(0, 0), index(m_items.size() - 1, 1));
}

void SearchPortModel::rowStarted(int row)
{
    if (SearchModelItem *it = item(row)) {
        it->reset();
        it->started = true;
        rowChanged(row);
    }
}

void SearchPortModel::setRowComment(int row, const QString &text)
{
    if (SearchModelItem *it = item(row)) {
        it->comment = text;
        rowChanged(row);
    }
}

void SearchPortModel::setRowSettings(int row, const QMap<QString, QString> &settings)
{
    if (SearchModelItem *it = item(row)) {
        it->settings = settings;
        rowChanged(row);
    }
}

void SearchPortModel::setRowFound(int row)
{
    if (SearchModelItem *it = item(row)) {
        it->found = true;
        rowChanged(row);
    }
}

void SearchPortModel::setRowFinished(int row)
{
    if (SearchModelItem *it = item(row)) {
        it->finished = true;
        rowChanged(row);
    }
}

void SearchPortModel::setRowFailed(int row, const QString &reason)
{
    if (SearchModelItem *it = item(row)) {
        it->failure = reason;
        rowChanged(row);
    }
}
