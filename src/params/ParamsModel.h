// The device parameter tree built from the driver core's parameter mapping, with lazily read values.
#pragma once

#include "ParamsModelItem.h"

#include <zorv10/libzorv10.h>

#include <QAbstractItemModel>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <memory>

class QWidget;

namespace Json {
class Value;
}

// The "GuiParametersMapping" document as the driver core gives it; failures are not examined.
QString readParametersMapping(libzorv_handle handle);

class ParamsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // A mapping that does not parse shows what was parsed before the fault. Throws
    // DriverException (in Russian) when its top level is an object with members.
    ParamsModel(const QString &mapping, libzorv_handle handle, QWidget *parent);
    ~ParamsModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The index's item; the root for an invalid index.
    ParamsModelItem *itemFor(const QModelIndex &index) const;

    // With deferred reads, a value not read yet answers as empty and is read on the library's
    // pool, one parameter at a time, while the GUI thread waits in an event loop; the cell
    // fills in when it has been read. Without, data() reads in place.
    void setDeferredReads(bool deferred);
    // Whether a driver call sequence of this model's handle is under way (a read run, or work
    // announced with beginDriverWork); reads asked for meanwhile wait until it ends.
    bool isBusy() const { return m_busy > 0; }
    void beginDriverWork();
    void endDriverWork();
    // Announces driver work of the caller's own for as long as it lives.
    class DriverWork
    {
    public:
        explicit DriverWork(ParamsModel *model) : m_model(model) { m_model->beginDriverWork(); }
        ~DriverWork() { m_model->endDriverWork(); }
        DriverWork(const DriverWork &) = delete;
        DriverWork &operator=(const DriverWork &) = delete;

    private:
        ParamsModel *m_model;
    };
    // Reads asked for and not begun are not made (the window was closed); asked again, they are.
    void dropPendingReads();
    // The user stopped the reading: none is asked for by painting until resumeReads.
    void holdReads();
    void resumeReads();
    // After a commit: the item's change is no longer shown as unsaved.
    void markSaved(ParamsModelItem *item);

signals:
    void busyChanged(bool busy);
    // Started by a deferred read run, and advanced after each parameter read.
    void readProgress(int done, int total);
    // Parameters whose read could not be done, each "- name (number): why".
    void readsFailed(const QStringList &lines);

private:
    // Both take over parts of the parsed mapping instead of copying them.
    void buildTree(Json::Value &sections);
    void addParameter(ParamsModelItem *section, Json::Value &parameter);
    QVariant nameData(const ParamsModelItem *item, int role) const;
    QVariant valueData(ParamsModelItem *item, int role) const;
    QVariant valueToolTip(const ParamsModelItem *item) const;
    bool confirmChange(const ParamsModelItem *item, const QVariant &value, int role) const;
    bool readInPlace(ParamsModelItem *item) const;
    void requestRead(ParamsModelItem *item) const;
    void scheduleReads() const;
    void readPending();
    ParamsModelItem *takeTopmostPending();
    QModelIndex valueIndexOf(ParamsModelItem *item) const;

    std::unique_ptr<ParamsModelItem> m_root;
    libzorv_handle m_handle;
    QWidget *m_parentWidget;
    bool m_deferredReads = false;
    bool m_readsHeld = false;
    int m_busy = 0;
    // Asked for while painting, a const call: the queue is bookkeeping, not the model's state.
    mutable QVector<ParamsModelItem *> m_pending;
    mutable QSet<ParamsModelItem *> m_queued;
    mutable bool m_readScheduled = false;
};
