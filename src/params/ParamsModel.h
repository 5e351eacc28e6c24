// The device parameter tree built from the driver core's parameter mapping, with lazily read values.
#pragma once

#include "ParamsModelItem.h"

#include <zorv10/libzorv10.h>

#include <QAbstractItemModel>
#include <QStringList>
#include <QVector>
#include <memory>
#include <string>
#include <vector>

class HandleExecutor;
struct MappingStop;
class QTimer;
class QWidget;

// The "GuiParametersMapping" document as the driver core gives it; failures are not examined.
QString readParametersMapping(libzorv_handle handle);
// The same document as UTF-8, for the parser; a failure of the driver core to make it throws
// DriverException with the driver's text.
std::string readParametersMappingText(libzorv_handle handle);

class ParamsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // An empty tree (the headers only) until setTree gives it its sections. Every driver call
    // of the model is a sequence of executor, which must outlive the model.
    ParamsModel(HandleExecutor &executor, QWidget *parent);
    // The tree of mapping at once, as buildTree makes it.
    ParamsModel(const QString &mapping, HandleExecutor &executor, QWidget *parent);
    ~ParamsModel() override;

    // The tree of a mapping (UTF-8); touches no model, so it may be built on any thread. A
    // mapping that does not parse gives what was parsed before the fault, and stop (when
    // given) says why and where the reading stopped; its fault is None when the whole text was
    // read. Throws DriverException (in Russian) when its top level is an object with members.
    static std::unique_ptr<ParamsModelItem> buildTree(const std::string &mapping, MappingStop *stop = nullptr);
    // The same tree from the JSON library's parse of the whole document: what buildTree reads
    // any mapping as, and reads all but plain ones with.
    static std::unique_ptr<ParamsModelItem> buildTreeFromParse(const std::string &mapping, MappingStop *stop = nullptr);
    // A tree of the headers alone.
    static std::unique_ptr<ParamsModelItem> emptyTree();
    // Shows the tree that buildTree made, in place of the one shown.
    void setTree(std::unique_ptr<ParamsModelItem> root);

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

    // Reads the values of those items not read yet in one sequence of the executor, while the
    // GUI thread waits in an event loop; their rows are told by dataChanged. For walks over the
    // tree and for callers that need the values now. Must not be called while isBusy().
    void readNow(const QVector<ParamsModelItem *> &items);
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
    // Reads asked for and not begun are not made (the window was closed), those of the batch
    // under way included; asked again, they are.
    void dropPendingReads();
    // Starts the reads asked for so far now, not from the event loop.
    void startPendingReads() { readPending(); }
    // The user stopped the reading: none is asked for by painting until resumeReads.
    void holdReads();
    void resumeReads();
    // After a commit: the item's change is no longer shown as unsaved.
    void markSaved(ParamsModelItem *item);
    // How many parameters hold a change not yet saved (edited or imported).
    int unsavedCount() const { return m_root->unsavedCount(); }

signals:
    void busyChanged(bool busy);
    // Started by a batch of reads, advanced while it runs, and given its end.
    void readProgress(int done, int total);
    // Parameters whose read could not be done, each "- name (number): why".
    void readsFailed(const QStringList &lines);

private:
    struct ReadBatch;
    struct ReadRequest {
        int number;
        int type;
    };
    QVariant nameData(const ParamsModelItem *item, int role) const;
    QVariant valueData(ParamsModelItem *item, int role) const;
    QVariant valueToolTip(const ParamsModelItem *item) const;
    bool confirmChange(const ParamsModelItem *item, const QVariant &value, int role) const;
    void requestRead(ParamsModelItem *item) const;
    void scheduleReads() const;
    void readPending();
    void onBatchRead(const std::vector<DeviceRead> &reads, const QString &failure);
    void onBatchProgress();
    QStringList applyReads(const std::vector<ParamsModelItem *> &items, const std::vector<DeviceRead> &reads);
    static std::vector<ReadRequest> requestsFor(const std::vector<ParamsModelItem *> &items);
    static std::vector<DeviceRead> readAll(libzorv_handle handle, const std::vector<ReadRequest> &requests,
                                           ReadBatch *batch);
    QModelIndex valueIndexOf(ParamsModelItem *item) const;

    std::unique_ptr<ParamsModelItem> m_root;
    HandleExecutor &m_executor;
    QWidget *m_parentWidget;
    bool m_readsHeld = false;
    int m_busy = 0;
    // Asked for while painting, a const call: the queue is bookkeeping, not the model's state.
    // In the order asked for, which is the order the view paints them: visible rows first.
    mutable std::vector<ParamsModelItem *> m_pending;
    mutable bool m_readScheduled = false;
    // The batch on the executor and its items, in the order of its requests.
    std::shared_ptr<ReadBatch> m_batch;
    std::vector<ParamsModelItem *> m_inFlight;
    QTimer *m_progressTimer;
};
