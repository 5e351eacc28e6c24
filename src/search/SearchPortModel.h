// The table of channels that the search dialog offers: a check box and a status text per row.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QTimer>
#include <QVector>

class SearchModelItem;

class SearchPortModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Takes ownership of the items; the list is never changed afterwards.
    explicit SearchPortModel(const QList<SearchModelItem *> &items, QObject *parent = nullptr);
    ~SearchPortModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QList<SearchModelItem *> items() const;
    SearchModelItem *item(int row) const;
    // The checked rows probed in that round, longest expected chain first (table order among
    // equals), so that a round with more rows than threads ends as early as it can.
    QList<int> roundRows(int round) const;

    void resetAll();
    void rowStarted(int row);
    void setRowComment(int row, const QString &text);
    void setRowSettings(int row, const QMap<QString, QString> &settings);
    void setRowFound(int row);
    void setRowFinished(int row);
    void setRowFailed(int row, const QString &reason);

    // Row changes reach the views at most every 100 ms, as one dataChanged per changed status
    // cell (a range would make a view repaint all it shows); this sends what is waiting now (a
    // search that ends shows its last state at once).
    void flushChanges();

signals:
    // The user changed a row's check box; type is the row's kind, state 0 or 2.
    void itemCheckStateChanged(int type, int state);

private:
    static SearchModelItem *itemOf(const QModelIndex &index);
    void rowChanged(int row);

    const QList<SearchModelItem *> m_items;
    QTimer m_repaint;
    QVector<bool> m_changed;
};
