// The device parameter tree built from the driver core's parameter mapping, with lazily read values.
#pragma once

#include "ParamsModelItem.h"

#include <zorv10/libzorv10.h>

#include <QAbstractItemModel>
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
    // Throws the JSON library's error when the mapping's top level is an object with members.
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

private:
    // Both take over parts of the parsed mapping instead of copying them.
    void buildTree(Json::Value &sections);
    void addParameter(ParamsModelItem *section, Json::Value &parameter);
    QVariant nameData(const ParamsModelItem *item, int role) const;
    QVariant valueData(ParamsModelItem *item, int role) const;
    bool confirmChange(const ParamsModelItem *item, const QVariant &value) const;

    std::unique_ptr<ParamsModelItem> m_root;
    libzorv_handle m_handle;
    QWidget *m_parentWidget;
};
